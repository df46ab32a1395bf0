#include "hoveringlistview.h"

#include "core/monotonicclock.h"
#include "widgets/smoothscrollbar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

HoveringListView::HoveringListView(QWidget *parent)
    : QListView(parent)
    , m_clock(monotonicMs)
{
    m_scrollBarVisible = verticalScrollBar()->isVisible();
    m_scrollBar = new SmoothScrollBar(this, Qt::Vertical);
    setMouseTracking(true);
    setVerticalScrollBar(m_scrollBar);
    connect(m_scrollBar, &SmoothScrollBar::scrollAnimation, this, &HoveringListView::onScrollStep);
    m_scrollBar->installEventFilter(this);
}

void HoveringListView::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
    m_stepEnds.clear();
    m_scrolling = false;
}

void HoveringListView::expireSteps(qint64 now) const
{
    while (!m_stepEnds.empty() && m_stepEnds.front() <= now) {
        m_stepEnds.pop_front();
        m_scrolling = false;
    }
}

void HoveringListView::onScrollStep()
{
    const qint64 now = m_clock();
    expireSteps(now);
    m_scrolling = true;
    m_stepEnds.push_back(now + ScrollingMs);
}

bool HoveringListView::isScrolling() const
{
    expireSteps(m_clock());
    return m_scrolling;
}

void HoveringListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                   const QVector<int> &roles)
{
    // A hidden list paints every row anew when it shows again: no part of a
    // row is brought up to date meanwhile.
    if (m_rowRefresh && topLeft.isValid() && topLeft == bottomRight && isVisible()) {
        const QRect row = visualRect(topLeft);
        if (row.isValid()) {
            // Less than the whole row changed: only that part is repainted
            // (the rows of a refreshing painter have no editors to update).
            const QRect changed = m_rowRefresh(topLeft, row);
            if (changed != row) {
                if (!changed.isNull())
                    viewport()->update(changed);
                return;
            }
        }
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void HoveringListView::keyPressEvent(QKeyEvent *event)
{
    // The keys scroll; the current item and the selection never move.
    m_scrollBar->scrollKey(event->key());
    event->accept();
}

void HoveringListView::setCursorShape(Qt::CursorShape shape)
{
    setCursor(shape);
}

void HoveringListView::updateCursor(const QPoint &position)
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        if (m_hoveredRow != -1)
            setCursorShape(Qt::ArrowCursor);
        m_hoveredRow = -1;
        return;
    }
    if (m_buttonHover != 0)
        setCursorShape(m_buttonHover == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_hovering) {
        if (index.row() != m_hoveredRow && m_cursorRole != -1) {
            m_hoveredRow = index.row();
            m_buttonHover = 0;
            const QVariant shape = index.data(m_cursorRole);
            setCursorShape(shape.isNull() ? Qt::ArrowCursor : Qt::CursorShape(shape.toInt()));
        }
        return;
    }
    if (m_hoveredRow != -1)
        setCursorShape(Qt::ArrowCursor);
    m_hoveredRow = -1;
}

void HoveringListView::mouseMoveEvent(QMouseEvent *event)
{
    if (model())
        updateCursor(event->pos());
    QListView::mouseMoveEvent(event);
}

bool HoveringListView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide)
        && (watched->inherits("QScrollBar") || watched->inherits("SmoothScrollBar"))) {
        const bool visible = verticalScrollBar()->isVisible();
        if (visible != m_scrollBarVisible) {
            m_scrollBarVisible = visible;
            emit verticalScrollBarShown(visible, verticalScrollBar()->width());
        }
    } else if (type == QEvent::Wheel && cursor().shape() != Qt::ArrowCursor) {
        setCursorShape(Qt::ArrowCursor);
    }
    return QListView::eventFilter(watched, event);
}
