#include "ticketrowpointer.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/requests/ticketchangestaredapi.h"
#include "entities/ticket.h"
#include "tasks/hoveringlistview.h"
#include "tasks/ticketcard.h"
#include "tasks/ticketcardcache.h"
#include "tasks/ticketpagerrow.h"
#include "tasks/ticketrowlayout.h"
#include "tasks/ticketsmodel.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QMouseEvent>

TicketRowPointer::TicketRowPointer(TicketRowHover hover, HoveringListView *list,
                                   const TicketCard &card, TicketCardCache &cache,
                                   QObject *requestParent)
    : m_hover(hover)
    , m_list(list)
    , m_card(card)
    , m_cache(cache)
    , m_requestParent(requestParent)
{ }

void TicketRowPointer::handle(QEvent *event, const QStyleOptionViewItem &option,
                              const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (index.row() < TicketsModel::LeadingRows || (m_list && m_list->isScrolling())
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove))
        return;
    const QPoint at = static_cast<QMouseEvent *>(event)->localPos().toPoint();
    if (TicketRowLayout::kindOf(index) == TicketRowLayout::Kind::Pager)
        pagerEvent(event, option, index, at);
    else
        taskEvent(event, option, index, at);
}

void TicketRowPointer::repaintRow(int row)
{
    if (m_list && m_list->model())
        m_list->update(m_list->model()->index(row, 0));
}

void TicketRowPointer::pagerEvent(QEvent *event, const QStyleOptionViewItem &option,
                                  const QModelIndex &index, const QPoint &at)
{
    const int state = index.data(TicketsModel::PageStateRole).toInt();
    if (state == TicketsModel::SinglePage)
        return;
    const TicketPagerRow::Buttons buttons = TicketPagerRow::buttons(option.rect);
    const bool inNext = buttons.next.contains(at);
    const bool inPrev = buttons.previous.contains(at);

    if (index.row() != m_hover.hoverRow) {
        m_hover.hoverRow = index.row();
        const TicketCardGeometry parts = TicketCardGeometry::split(
            TicketRowLayout::column(option.rect), m_card.footerHeight());
        m_hover.upperHovered = parts.upper.contains(at);
        m_hover.footerHovered = parts.footer.contains(at);
        emit hoverChanged(m_hover.upperHovered || m_hover.footerHovered);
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
    if (inPrev != m_hover.prevHovered || inNext != m_hover.nextHovered) {
        m_hover.prevHovered = inPrev;
        m_hover.nextHovered = inNext;
        repaintRow(index.row());
    }
}

void TicketRowPointer::taskEvent(QEvent *event, const QStyleOptionViewItem &option,
                                 const QModelIndex &index, const QPoint &at)
{
    const TicketCardGeometry parts
        = TicketCardGeometry::split(TicketRowLayout::column(option.rect), m_card.footerHeight());
    const bool inUpper = parts.upper.contains(at);
    const bool inFooter = parts.footer.contains(at);
    TicketRowHover &hover = m_hover;
    if (index.row() != hover.hoverRow || inUpper != hover.upperHovered
        || inFooter != hover.footerHovered) {
        const int pagerRow = index.model()->rowCount() - 1;
        if (hover.hoverRow == pagerRow && (hover.prevHovered || hover.nextHovered)) {
            hover.prevHovered = hover.nextHovered = false;
            repaintRow(pagerRow);
        }
        const int previousRow = hover.hoverRow;
        hover.hoverRow = index.row();
        hover.upperHovered = inUpper;
        hover.footerHovered = inFooter;
        if (m_lastButtonHover != 0) {
            emit hoverButtonChanged(0);
            m_lastButtonHover = 0;
        }
        emit hoverChanged(hover.upperHovered || hover.footerHovered);
        // The card left behind goes back to its plain look.
        if (previousRow != hover.hoverRow && previousRow >= TicketsModel::LeadingRows)
            repaintRow(previousRow);
        repaintRow(hover.hoverRow);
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
    if (!press || !(hover.upperHovered || hover.footerHovered) || mouse->button() != Qt::LeftButton)
        return;
    const Ticket *ticket = TicketRowLayout::ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::editorEvent ticket == nullptr, index =" << index;
        return;
    }
    const bool current = ticket->id() == Globals::instance().tickets()->currentId();
    if (hover.upperHovered || (current && Globals::instance().isTracking()))
        emit enterTicket(ticket->id());
}

void TicketRowPointer::toggleStar(const QModelIndex &index)
{
    const Ticket *ticket = TicketRowLayout::ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::editorEvent stared ticket == nullptr, index =" << index;
        return;
    }
    m_starRequestPending = true;
    auto *api = new TicketChangeStaredAPI(m_requestParent);
    const int row = index.row();
    connect(api, &BaseAPI::finished, this, [this, api, row] {
        m_cache.invalidate(row);
        repaintRow(row);
        api->deleteLater();
    });
    connect(api, &BaseAPI::error, api, &QObject::deleteLater);
    connect(api, &QObject::destroyed, this, [this] { m_starRequestPending = false; });
    enqueueApiRequest(api, ticket->id(), !ticket->isStarred());
}
