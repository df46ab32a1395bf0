#pragma once

#include <QScrollArea>

// A scroll area that reports when its vertical scroll bar appears or goes,
// and keeps the relative scroll position when the range changes.
class ScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollArea(QWidget *parent = nullptr);

    bool isVerticalScrollBarShown() const { return m_shown; }
    int verticalScrollBarWidth() const;

signals:
    void verticalScrollBarShown(bool on, int width);

public slots:
    void onRangeChanged(int minimum, int max);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_shown;
    int m_lastMaximum = 0;
};
