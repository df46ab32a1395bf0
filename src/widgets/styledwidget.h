#pragma once

#include <QWidget>

// A plain container that paints the background its style sheet gives it.
class StyledWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StyledWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
