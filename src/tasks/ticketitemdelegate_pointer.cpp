// The pointer over the task list: hover of cards and pager arrows, the star,
// the pager's pages and entering a task.

#include "ticketitemdelegate.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/requests/ticketchangestaredapi.h"
#include "entities/ticket.h"
#include "tasks/hoveringlistview.h"
#include "tasks/ticketsmodel.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QMouseEvent>

namespace {

QRect columnOf(const QRect &row)
{
    const int width = columnWidth();
    return QRect((row.left() + row.right()) / 2 - (width - 1) / 2, row.top(), width, row.height());
}

} // namespace

bool TicketItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (index.row() < TicketsModel::LeadingRows || (m_listView && m_listView->isScrolling())
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove))
        return false;
    const QPoint at = static_cast<QMouseEvent *>(event)->localPos().toPoint();
    if (rowKind(index) == RowKind::Pager)
        pagerEvent(event, option, index, at);
    else
        taskEvent(event, option, index, at);
    return false;
}

void TicketItemDelegate::repaintRow(int row)
{
    if (m_listView && m_listView->model())
        m_listView->update(m_listView->model()->index(row, 0));
}

void TicketItemDelegate::pagerEvent(QEvent *event, const QStyleOptionViewItem &option,
                                    const QModelIndex &index, const QPoint &at)
{
    const int state = index.data(TicketsModel::PageStateRole).toInt();
    if (state == TicketsModel::SinglePage)
        return;
    const QRect column = columnOf(option.rect);
    const QSize button(scaledPx(100), scaledPx(40));
    const int half = pagerHalfHeight(option.rect);
    const QRect next(QPoint(column.right() - button.width() + 1, option.rect.top() + half), button);
    const QRect previous = next.translated(-button.width(), 0);
    const bool inNext = next.contains(at);
    const bool inPrev = previous.contains(at);

    if (index.row() != m_hoverRow) {
        m_hoverRow = index.row();
        const TicketCardGeometry parts = splitCard(column);
        m_upperHovered = parts.upper.contains(at);
        m_footerHovered = parts.footer.contains(at);
        emit hoverChanged(m_upperHovered || m_footerHovered);
    }
    const bool active = (state != TicketsModel::FirstPage && inPrev)
        || (state != TicketsModel::LastPage && inNext);
    const int buttonHover = active ? 1 : 2;
    if (m_lastButtonHover != buttonHover) {
        m_lastButtonHover = buttonHover;
        emit hoverButtonChanged(buttonHover);
    }

    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return;
        auto *model = qobject_cast<TicketsModel *>(const_cast<QAbstractItemModel *>(index.model()));
        if (!model)
            return;
        if (state != TicketsModel::FirstPage && inPrev)
            model->previousPage();
        if (state != TicketsModel::LastPage && inNext)
            model->nextPage();
        return;
    }
    if (inPrev != m_prevHovered || inNext != m_nextHovered) {
        m_prevHovered = inPrev;
        m_nextHovered = inNext;
        repaintRow(index.row());
    }
}

void TicketItemDelegate::taskEvent(QEvent *event, const QStyleOptionViewItem &option,
                                   const QModelIndex &index, const QPoint &at)
{
    const TicketCardGeometry parts = splitCard(columnOf(option.rect));
    const bool inUpper = parts.upper.contains(at);
    const bool inFooter = parts.footer.contains(at);
    if (index.row() != m_hoverRow || inUpper != m_upperHovered || inFooter != m_footerHovered) {
        const int pagerRow = index.model()->rowCount() - 1;
        if (m_hoverRow == pagerRow && (m_prevHovered || m_nextHovered)) {
            m_prevHovered = m_nextHovered = false;
            repaintRow(pagerRow);
        }
        const int previousRow = m_hoverRow;
        m_hoverRow = index.row();
        m_upperHovered = inUpper;
        m_footerHovered = inFooter;
        if (m_lastButtonHover != 0) {
            emit hoverButtonChanged(0);
            m_lastButtonHover = 0;
        }
        emit hoverChanged(m_upperHovered || m_footerHovered);
        // The card left behind goes back to its plain look.
        if (previousRow != m_hoverRow && previousRow >= TicketsModel::LeadingRows)
            repaintRow(previousRow);
        repaintRow(m_hoverRow);
    }

    const auto *mouse = static_cast<QMouseEvent *>(event);
    const bool press = event->type() == QEvent::MouseButtonPress;
    const QRect star(parts.card.right() + scaledPx(10), parts.card.top() + scaledPx(3),
                     scaledPx(20), scaledPx(20));
    if (star.contains(at)) {
        emit hoverChanged(true);
        if (press && mouse->button() == Qt::LeftButton && !m_starRequestPending)
            toggleStar(index);
        return;
    }
    if (at.x() > parts.card.right())
        emit hoverChanged(false);
    if (!press || !(m_upperHovered || m_footerHovered) || mouse->button() != Qt::LeftButton)
        return;
    const Ticket *ticket = ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::editorEvent ticket == nullptr, index =" << index;
        return;
    }
    const bool current = ticket->id() == Globals::instance().tickets()->currentId();
    if (m_upperHovered || (current && Globals::instance().isTracking()))
        emit enterTicket(ticket->id());
}

void TicketItemDelegate::toggleStar(const QModelIndex &index)
{
    const Ticket *ticket = ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::editorEvent stared ticket == nullptr, index =" << index;
        return;
    }
    m_starRequestPending = true;
    auto *api = new TicketChangeStaredAPI(this);
    const int row = index.row();
    connect(api, &BaseAPI::finished, this, [this, api, row] {
        invalidateRow(row);
        repaintRow(row);
        api->deleteLater();
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    connect(api, &QObject::destroyed, this, [this] { m_starRequestPending = false; });
    enqueueApiRequest(api, ticket->id(), !ticket->isStarred());
}
