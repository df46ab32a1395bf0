#pragma once

#include <QListView>

#include <deque>
#include <functional>

class SmoothScrollBar;

// The list view of the projects pane and the task list: a pointer cursor
// driven by its row painter (through onHoverChanged and
// onButtonHoverChanged) and a model role, a stepping vertical scroll bar that
// also takes the keyboard, a flag for the row painter while a scroll step is
// under way, and a signal when the vertical scroll bar appears or goes.
class HoveringListView : public QListView
{
    Q_OBJECT

public:
    // A scroll step keeps the view "scrolling" for this long.
    static constexpr int ScrollingMs = 200;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    // A row painter's answer to a data change of one row: the part of the
    // row's rectangle that looks different now (null: nothing; the whole
    // rectangle: the row is repainted as any changed row is).
    using RowRefresh = std::function<QRect(const QModelIndex &index, const QRect &row)>;

    explicit HoveringListView(QWidget *parent = nullptr);

    // The model role that gives a row's cursor shape; -1 (the default): none.
    void setCursorRole(int role) { m_cursorRole = role; }
    // Whether a scroll step happened less than ScrollingMs ago; every step
    // holds the flag for ScrollingMs from its own time, the first one of a
    // run to expire clears it.
    bool isScrolling() const;
    SmoothScrollBar *smoothScrollBar() const { return m_scrollBar; }
    // Tests put in a clock of their own; an empty one restores the system's.
    void setClock(Clock clock);
    // A change of one row repaints only what refresh answers; empty: the
    // whole row.
    void setRowRefresh(RowRefresh refresh) { m_rowRefresh = std::move(refresh); }

signals:
    void verticalScrollBarShown(bool on, int width);

public slots:
    void onHoverChanged(bool hover) { m_hovering = hover; }
    // 0 none, 1 over an active button, 2 over the pager elsewhere.
    void onButtonHoverChanged(int hover) { m_buttonHover = hover; }

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QVector<int> &roles = QVector<int>()) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onScrollStep();
    void updateCursor(const QPoint &position);
    void setCursorShape(Qt::CursorShape shape);
    void expireSteps(qint64 now) const;

    SmoothScrollBar *m_scrollBar = nullptr;
    Clock m_clock;
    RowRefresh m_rowRefresh;
    int m_hoveredRow = 0;
    int m_cursorRole = -1;
    bool m_scrollBarVisible = false;
    bool m_hovering = false;
    int m_buttonHover = 0;
    // The end times of the steps still holding the flag, oldest first.
    mutable std::deque<qint64> m_stepEnds;
    mutable bool m_scrolling = false;
};
