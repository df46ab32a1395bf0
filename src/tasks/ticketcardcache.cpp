#include "ticketcardcache.h"

#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "tasks/hoveringlistview.h"
#include "tasks/ticketrowlayout.h"
#include "tasks/ticketsmodel.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <utility>

namespace {

int costOf(const QPixmap &pixmap)
{
    return int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8);
}

TicketCard::Fill fillOf(const Ticket &ticket, bool hovered)
{
    const bool current = ticket.id() == Globals::instance().tickets()->currentId();
    return current ? TicketCard::Fill::Current
        : hovered  ? TicketCard::Fill::Hovered
                   : TicketCard::Fill::Plain;
}

} // namespace

TicketCardCache::TicketCardCache(Images &plain, Images &hovered, QHash<int, int> &heights,
                                 TicketCard &card, HoveringListView *list)
    : m_plain(plain)
    , m_hovered(hovered)
    , m_heights(heights)
    , m_card(card)
    , m_list(list)
{ }

void TicketCardCache::watch(const QAbstractItemModel *model)
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    clear();
    m_model = model;
    if (!model)
        return;
    // Any change of which task sits in which row drops every row.
    auto drop = [this] {
        clear();
    };
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, drop)
                       << connect(model, &QAbstractItemModel::layoutChanged, this, drop)
                       << connect(model, &QAbstractItemModel::rowsInserted, this, drop)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, drop)
                       << connect(model, &QAbstractItemModel::rowsMoved, this, drop)
                       << connect(model, &QAbstractItemModel::dataChanged, this,
                                  &TicketCardCache::onDataChanged);
}

// The list asks refresh itself before it repaints; asking again finds the
// row up to date. A hidden list only notes the row: a running timer's card
// would else get its time drawn every second for nobody.
void TicketCardCache::onDataChanged(const QModelIndex &first, const QModelIndex &last)
{
    const bool shown = !m_list || m_list->isVisible();
    for (int row = first.row(); row <= last.row(); ++row) {
        if (shown)
            refresh(first.sibling(row, 0), QRect());
        else
            m_staleRows.insert(row);
    }
}

void TicketCardCache::clear()
{
    m_plain.clear();
    m_hovered.clear();
    m_heights.clear();
    m_staleRows.clear();
}

void TicketCardCache::invalidate(int row)
{
    m_plain.remove(row);
    m_hovered.remove(row);
    m_heights.remove(row);
    m_staleRows.remove(row);
}

QRect TicketCardCache::refresh(const QModelIndex &index, const QRect &rowRect)
{
    const int row = index.row();
    m_staleRows.remove(row);
    const Ticket *ticket
        = index.isValid() && TicketRowLayout::kindOf(index) == TicketRowLayout::Kind::Task
        ? TicketRowLayout::ticketOf(index)
        : nullptr;
    TicketCardImage *plain = m_plain.object(row);
    TicketCardImage *hovered = m_hovered.object(row);
    if (!ticket || (!plain && !hovered)) {
        invalidate(row);
        return rowRect;
    }
    const QString search = index.data(TicketsModel::SearchTextRole).toString();
    const int seconds = ticket->spentTime();
    QRect changed;
    for (const auto &[entry, hover] :
         {std::make_pair(plain, false), std::make_pair(hovered, true)}) {
        if (!entry)
            continue;
        if (entry->content != TicketCardContent::of(*ticket, search, fillOf(*ticket, hover))) {
            invalidate(row);
            return rowRect;
        }
        if (entry->seconds == seconds)
            continue;
        if (!m_card.redrawTime(&entry->pixmap, entry->time, seconds)) {
            invalidate(row);
            return rowRect;
        }
        entry->seconds = seconds;
        ++m_timeRedraws;
        changed = entry->time.rect;
    }
    if (changed.isNull())
        return QRect();
    return changed.translated(TicketRowLayout::imageTarget(rowRect).topLeft());
}

int TicketCardCache::rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto cached = m_heights.constFind(index.row());
    if (cached != m_heights.constEnd())
        return *cached;
    const int padding = 2 * scaledPx(8) + 2 * scaledPx(15);
    const int footer = scaledPx(15) + m_card.oneLineHeight();
    const int height = padding + m_card.oneLineHeight() + middleLineHeight(index) + footer;
    m_heights.insert(index.row(), height);
    if (TicketRowLayout::ticketOf(index))
        prerender(option, index);
    return height;
}

int TicketCardCache::middleLineHeight(const QModelIndex &index) const
{
    const Ticket *ticket = TicketRowLayout::ticketOf(index);
    if (!ticket) {
        qWarning()
            << "TicketItemDelegate::getThumbAndDescriptionRowHeight ticket == nullptr, index ="
            << index;
        return 0;
    }
    return m_card.middleLineHeight(*ticket, index.data(TicketsModel::SearchTextRole).toString());
}

TicketCardImage *TicketCardCache::render(const Ticket &ticket, const QModelIndex &index,
                                         int rowHeight, qreal dpr, bool hovered,
                                         const QPalette &palette)
{
    const QString search = index.data(TicketsModel::SearchTextRole).toString();
    const TicketCard::Fill fill = fillOf(ticket, hovered);
    auto *card = new TicketCardImage;
    card->pixmap = QPixmap::fromImage(m_card.render(
        ticket, search, rowHeight, dpr, fill, palette.color(QPalette::Highlight), &card->time));
    card->content = TicketCardContent::of(ticket, search, fill);
    card->seconds = ticket.spentTime();
    return card;
}

void TicketCardCache::prerender(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const Ticket *ticket = TicketRowLayout::ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::paint ticket == nullptr, index =" << index;
        return;
    }
    const int height = m_heights.value(index.row(), option.rect.height());
    const QPalette palette = m_list ? m_list->palette() : option.palette;
    const qreal ratio = m_list ? m_list->devicePixelRatioF() : 1.0;
    TicketCardImage *card = render(*ticket, index, height, ratio, false, palette);
    m_plain.insert(index.row(), card, costOf(card->pixmap));
}

void TicketCardCache::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index, bool hovered)
{
    const Ticket *ticket = TicketRowLayout::ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::paint ticket == nullptr, index =" << index;
        return;
    }
    const int row = index.row();
    if (m_staleRows.contains(row))
        refresh(index, QRect());
    const QRect target = TicketRowLayout::imageTarget(option.rect);
    Images &cache = hovered ? m_hovered : m_plain;
    if (const TicketCardImage *card = cache.object(row)) {
        painter->drawPixmap(target, card->pixmap);
        return;
    }
    TicketCardImage *card = render(*ticket, index, option.rect.height(),
                                   painter->device()->devicePixelRatioF(), hovered, option.palette);
    painter->save();
    painter->drawPixmap(target, card->pixmap);
    painter->restore();
    cache.insert(row, card, costOf(card->pixmap));
}
