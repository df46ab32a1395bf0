#pragma once

#include <QWidget>

// A dimming layer over its parent widget: a translucent child as large as
// the parent, filled with half-transparent black, following the parent's
// resizes.
class WidgetOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit WidgetOverlay(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
