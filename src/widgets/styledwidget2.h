#pragma once

#include <QTimer>
#include <QWidget>

// A container that paints nothing itself, not even a style-sheet
// background. It keeps a hidden mark: set at construction and by every
// hide, cleared by clearHidden() or 2000 ms after it is shown.
class StyledWidget2 : public QWidget
{
    Q_OBJECT

public:
    explicit StyledWidget2(QWidget *parent = nullptr);

    bool isMarkedHidden() const { return m_hidden; }
    void clearHidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_hidden = true;
    QTimer m_clearTimer {this};
};
