#include "ticketitemdelegate.h"

#include "tasks/hoveringlistview.h"
#include "tasks/tickethostrows.h"
#include "tasks/ticketpagerrow.h"
#include "tasks/ticketrowlayout.h"
#include "widgets/formmetrics.h"

using Kind = TicketRowLayout::Kind;

TicketItemDelegate::TicketItemDelegate(HoveringListView *parent)
    : QStyledItemDelegate(parent)
    , m_listView(parent)
    , m_imageCache(CacheBudgetBytes)
    , m_hoverImageCache(CacheBudgetBytes)
    , m_cache(m_imageCache, m_hoverImageCache, m_heightCache, m_card, parent)
    , m_pointer({m_hoverRow, m_upperHovered, m_footerHovered, m_nextHovered, m_prevHovered}, parent,
                m_card, m_cache, this)
{
    // The pointer's reports are the delegate's signals.
    connect(&m_pointer, &TicketRowPointer::enterTicket, this, &TicketItemDelegate::enterTicket);
    connect(&m_pointer, &TicketRowPointer::hoverChanged, this, &TicketItemDelegate::hoverChanged);
    connect(&m_pointer, &TicketRowPointer::hoverButtonChanged, this,
            &TicketItemDelegate::hoverButtonChanged);
    if (parent) {
        parent->setRowRefresh(
            [this](const QModelIndex &index, const QRect &row) { return refreshRow(index, row); });
    }
}

QSize TicketItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    m_cache.watch(index.model());
    const int width = columnWidth();
    switch (const Kind kind = TicketRowLayout::kindOf(index)) {
    case Kind::Creator:
    case Kind::Hint:
    case Kind::ControlBar:
        return QSize(width, TicketHostRows::height(kind));
    case Kind::Pager:
        return QSize(width, TicketPagerRow::height(index));
    case Kind::Task:
        break;
    }
    return QSize(width, m_cache.rowHeight(option, index));
}

int TicketItemDelegate::getThumbAndDescriptionRowHeight(const QStyleOptionViewItem &,
                                                        const QModelIndex &index) const
{
    return m_cache.middleLineHeight(index);
}

void TicketItemDelegate::prerenderRow(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    m_cache.prerender(option, index);
}

void TicketItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    m_cache.watch(index.model());
    const Kind kind = TicketRowLayout::kindOf(index);
    if (kind == Kind::Task) {
        const bool hovered = index.row() == m_hoverRow && (m_upperHovered || m_footerHovered);
        m_cache.paint(painter, option, index, hovered);
    } else if (kind == Kind::Pager) {
        TicketPagerRow::paint(painter, option.rect, index, m_prevHovered, m_nextHovered);
    } else {
        TicketHostRows::place(kind, option.rect);
    }
}

bool TicketItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    m_pointer.handle(event, option, index);
    return false;
}
