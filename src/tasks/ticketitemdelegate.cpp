#include "ticketitemdelegate.h"

#include "core/globals.h"
#include "core/globals_tables.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "tasks/hintwidget.h"
#include "tasks/hoveringlistview.h"
#include "tasks/ticketsmodel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QPainter>

#include <utility>

namespace {

const QColor kPagerText(0x80, 0x80, 0x80);

int costOf(const QPixmap &pixmap)
{
    return int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8);
}

} // namespace

int TicketItemDelegate::pagerHalfHeight(const QRect &row)
{
    int &half = Globals::instance().tables().pagerHalfHeight;
    if (half == 0)
        half = row.height() / 2;
    return half;
}

TicketItemDelegate::TicketItemDelegate(HoveringListView *parent)
    : QStyledItemDelegate(parent)
    , m_listView(parent)
{
    m_imageCache.setMaxCost(CacheBudgetBytes);
    m_hoverImageCache.setMaxCost(CacheBudgetBytes);
    if (parent) {
        parent->setRowRefresh(
            [this](const QModelIndex &index, const QRect &row) { return refreshRow(index, row); });
    }
}

TicketItemDelegate::RowKind TicketItemDelegate::rowKind(const QModelIndex &index)
{
    switch (index.row()) {
    case 0:
        return RowKind::Creator;
    case 1:
        return RowKind::Hint;
    case 2:
        return RowKind::ControlBar;
    default:
        break;
    }
    return index.row() == index.model()->rowCount() - 1 ? RowKind::Pager : RowKind::Task;
}

Ticket *TicketItemDelegate::ticketOf(const QModelIndex &index)
{
    return index.data(TicketsModel::TicketRole).value<Ticket *>();
}

int TicketItemDelegate::columnLeft(const QRect &row)
{
    return (row.left() + row.right()) / 2 - (columnWidth() - 1) / 2;
}

TicketCardGeometry TicketItemDelegate::splitCard(const QRect &column) const
{
    return TicketCardGeometry::split(column, m_card.footerHeight());
}

qreal TicketItemDelegate::listRatio() const
{
    return m_listView ? m_listView->devicePixelRatioF() : 1.0;
}

void TicketItemDelegate::watchModel(const QAbstractItemModel *model) const
{
    if (model == m_model)
        return;
    for (const QMetaObject::Connection &connection : m_modelConnections)
        QObject::disconnect(connection);
    m_modelConnections.clear();
    auto *self = const_cast<TicketItemDelegate *>(this);
    self->clearCaches();
    m_model = model;
    if (!model)
        return;
    // Any change of which task sits in which row drops every row.
    auto clear = [self] {
        self->clearCaches();
    };
    m_modelConnections << connect(model, &QAbstractItemModel::modelReset, self, clear)
                       << connect(model, &QAbstractItemModel::layoutChanged, self, clear)
                       << connect(model, &QAbstractItemModel::rowsInserted, self, clear)
                       << connect(model, &QAbstractItemModel::rowsRemoved, self, clear)
                       << connect(model, &QAbstractItemModel::rowsMoved, self, clear);
    // The list asks refreshRow itself before it repaints; asking again finds
    // the row up to date. A hidden list only notes the row: a running timer's
    // card would else get its time drawn every second for nobody.
    m_modelConnections.append(connect(model, &QAbstractItemModel::dataChanged, self,
                                      [self](const QModelIndex &first, const QModelIndex &last) {
                                          const bool shown
                                              = !self->m_listView || self->m_listView->isVisible();
                                          for (int row = first.row(); row <= last.row(); ++row) {
                                              if (shown)
                                                  self->refreshRow(first.sibling(row, 0), QRect());
                                              else
                                                  self->m_staleRows.insert(row);
                                          }
                                      }));
}

void TicketItemDelegate::clearCaches()
{
    m_imageCache.clear();
    m_hoverImageCache.clear();
    m_heightCache.clear();
    m_staleRows.clear();
}

void TicketItemDelegate::invalidateRow(int row)
{
    m_imageCache.remove(row);
    m_hoverImageCache.remove(row);
    m_heightCache.remove(row);
    m_staleRows.remove(row);
}

QRect TicketItemDelegate::refreshRow(const QModelIndex &index, const QRect &rowRect)
{
    const int row = index.row();
    m_staleRows.remove(row);
    const Ticket *ticket
        = index.isValid() && rowKind(index) == RowKind::Task ? ticketOf(index) : nullptr;
    CachedCard *plain = m_imageCache.object(row);
    CachedCard *hovered = m_hoverImageCache.object(row);
    if (!ticket || (!plain && !hovered)) {
        invalidateRow(row);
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
            invalidateRow(row);
            return rowRect;
        }
        if (entry->seconds == seconds)
            continue;
        if (!m_card.redrawTime(&entry->pixmap, entry->time, seconds)) {
            invalidateRow(row);
            return rowRect;
        }
        entry->seconds = seconds;
        ++m_timeRedraws;
        changed = entry->time.rect;
    }
    if (changed.isNull())
        return QRect();
    return changed.translated(imageTarget(rowRect).topLeft());
}

int TicketItemDelegate::cachedImageCount() const
{
    return m_imageCache.size() + m_hoverImageCache.size();
}

qint64 TicketItemDelegate::cachedImageBytes() const
{
    return m_imageCache.totalCost() + m_hoverImageCache.totalCost();
}

QSize TicketItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    watchModel(index.model());
    const int width = columnWidth();
    switch (rowKind(index)) {
    case RowKind::Creator: {
        const QWidget *creator = Globals::instance().ticketCreator();
        if (!creator)
            return QSize(width, scaledPx(250));
        return QSize(width, creator->isVisible() ? creator->height() : 0);
    }
    case RowKind::Hint: {
        // The bubble may pick its tip and fit itself first.
        HintWidget *hint = Globals::instance().hintWidget();
        if (!hint || !hint->isHintEnabled())
            return QSize(width, 0);
        hint->updateHint();
        return QSize(width, hint->height());
    }
    case RowKind::ControlBar: {
        const QWidget *bar = Globals::instance().controlBar();
        return QSize(width, bar ? bar->height() : 0);
    }
    case RowKind::Pager:
        return QSize(width,
                     index.data(TicketsModel::PageStateRole).toInt() == TicketsModel::SinglePage
                         ? 0
                         : scaledPx(100));
    case RowKind::Task:
        break;
    }
    const auto cached = m_heightCache.constFind(index.row());
    if (cached != m_heightCache.constEnd())
        return QSize(width, *cached);
    const Ticket *ticket = ticketOf(index);
    const int padding = 2 * scaledPx(8) + 2 * scaledPx(15);
    const int footer = scaledPx(15) + m_card.oneLineHeight();
    const int height = padding + m_card.oneLineHeight()
        + getThumbAndDescriptionRowHeight(option, index) + footer;
    m_heightCache.insert(index.row(), height);
    if (ticket)
        prerenderRow(option, index);
    return QSize(width, height);
}

int TicketItemDelegate::getThumbAndDescriptionRowHeight(const QStyleOptionViewItem &,
                                                        const QModelIndex &index) const
{
    const Ticket *ticket = ticketOf(index);
    if (!ticket) {
        qWarning()
            << "TicketItemDelegate::getThumbAndDescriptionRowHeight ticket == nullptr, index ="
            << index;
        return 0;
    }
    return m_card.middleLineHeight(*ticket, index.data(TicketsModel::SearchTextRole).toString());
}

TicketCard::Fill TicketItemDelegate::fillOf(const Ticket &ticket, bool hovered)
{
    const bool current = ticket.id() == Globals::instance().tickets()->currentId();
    return current ? TicketCard::Fill::Current
        : hovered  ? TicketCard::Fill::Hovered
                   : TicketCard::Fill::Plain;
}

TicketItemDelegate::CachedCard *
TicketItemDelegate::renderRow(const Ticket &ticket, const QModelIndex &index, int rowHeight,
                              qreal dpr, bool hovered, const QPalette &palette) const
{
    const QString search = index.data(TicketsModel::SearchTextRole).toString();
    const TicketCard::Fill fill = fillOf(ticket, hovered);
    auto *card = new CachedCard;
    card->pixmap = QPixmap::fromImage(m_card.render(
        ticket, search, rowHeight, dpr, fill, palette.color(QPalette::Highlight), &card->time));
    card->content = TicketCardContent::of(ticket, search, fill);
    card->seconds = ticket.spentTime();
    return card;
}

QRect TicketItemDelegate::imageTarget(const QRect &row)
{
    const int width = TicketCard::imageWidth();
    return QRect((row.left() + row.right()) / 2 - (width - 1) / 2, row.top(), width, row.height());
}

void TicketItemDelegate::prerenderRow(const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const Ticket *ticket = ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::paint ticket == nullptr, index =" << index;
        return;
    }
    const int height = m_heightCache.value(index.row(), option.rect.height());
    const QPalette palette = m_listView ? m_listView->palette() : option.palette;
    CachedCard *card = renderRow(*ticket, index, height, listRatio(), false, palette);
    m_imageCache.insert(index.row(), card, costOf(card->pixmap));
}

void TicketItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    watchModel(index.model());
    const RowKind kind = rowKind(index);
    if (kind == RowKind::Pager)
        paintPager(painter, option, index);
    else if (kind == RowKind::Task)
        paintTask(painter, option, index);
    else
        paintHostRow(kind, option);
}

void TicketItemDelegate::paintHostRow(RowKind kind, const QStyleOptionViewItem &option) const
{
    Globals &globals = Globals::instance();
    const int left = columnLeft(option.rect);
    QWidget *bar = globals.controlBar();
    if (kind == RowKind::Creator) {
        if (QWidget *creator = globals.ticketCreator())
            creator->move(left, option.rect.top());
        const int bottomLine = option.rect.top() + option.rect.height() - 1;
        if (bar && bottomLine > bar->y())
            bar->move(left, bottomLine);
    } else if (kind == RowKind::Hint) {
        HintWidget *hint = globals.hintWidget();
        if (hint && hint->isHintEnabled())
            hint->move(left, option.rect.top());
    } else if (kind == RowKind::ControlBar && bar) {
        bar->move(left, option.rect.top());
    }
}

void TicketItemDelegate::paintPager(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const int state = index.data(TicketsModel::PageStateRole).toInt();
    if (state == TicketsModel::SinglePage)
        return;
    const QRect &row = option.rect;
    const int left = columnLeft(row);
    const int right = left + columnWidth() - 1;
    painter->save();
    QFont font = painter->font();
    font.setWeight(57);
    font.setPixelSize(scaledPx(12));
    painter->setFont(font);
    painter->setPen(kPagerText);
    painter->drawText(
        QRect(QPoint(left, row.top() + scaledPx(10)), QPoint(right, row.bottom() + scaledPx(10))),
        Qt::AlignRight | Qt::AlignTop, index.data(TicketsModel::PageTextRole).toString());
    const QPixmap arrows
        = PixmapUtils::nextPrevArrow(m_prevHovered, m_nextHovered, state, false, 1.0);
    painter->drawPixmap(right - arrows.width() + 1, row.top() + pagerHalfHeight(row), arrows);
    painter->restore();
}

void TicketItemDelegate::paintTask(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const Ticket *ticket = ticketOf(index);
    if (!ticket) {
        qWarning() << "TicketItemDelegate::paint ticket == nullptr, index =" << index;
        return;
    }
    const int row = index.row();
    if (m_staleRows.contains(row))
        const_cast<TicketItemDelegate *>(this)->refreshRow(index, QRect());
    const bool hovered = row == m_hoverRow && (m_upperHovered || m_footerHovered);
    const QRect target = imageTarget(option.rect);
    QCache<int, CachedCard> &cache = hovered ? m_hoverImageCache : m_imageCache;
    if (const CachedCard *card = cache.object(row)) {
        painter->drawPixmap(target, card->pixmap);
        return;
    }
    CachedCard *card = renderRow(*ticket, index, option.rect.height(),
                                 painter->device()->devicePixelRatioF(), hovered, option.palette);
    painter->save();
    painter->drawPixmap(target, card->pixmap);
    painter->restore();
    cache.insert(row, card, costOf(card->pixmap));
}
