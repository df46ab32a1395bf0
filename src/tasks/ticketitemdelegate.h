#pragma once

#include "tasks/ticketcard.h"
#include "tasks/ticketcardcache.h"
#include "tasks/ticketrowpointer.h"

#include <QCache>
#include <QHash>
#include <QStyledItemDelegate>

class HoveringListView;

// Paints the task list over a TicketsModel: the three host rows place the
// floating task creator, hint bubble and control bar; every task row is a
// card rendered once per state (plain, hovered) into an image kept per row;
// the last row is the pager. Also handles the pointer over the rows (hover,
// star, pager arrows, entering a task).
//
// The work is done by the parts it owns: the card cache (images and
// heights, following the model) and the pointer handling; the host rows and
// the pager are placed and painted by TicketHostRows and TicketPagerRow.
class TicketItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Byte budget of each of the two image caches.
    static constexpr int CacheBudgetBytes = 32 * 1024 * 1024;

    // parent: the task list it paints.
    explicit TicketItemDelegate(HoveringListView *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    int getThumbAndDescriptionRowHeight(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const;
    // Renders the plain card of the row into the cache.
    void prerenderRow(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void clearCaches() { m_cache.clear(); }
    void invalidateRow(int row) { m_cache.invalidate(row); }
    // Brings the cached images of a row in line with its task after a data
    // change and answers the part of rowRect (the row's rectangle in the
    // view) that looks different now: null when nothing does, the time
    // text's rectangle when only the spent time changed, else rowRect (the
    // row is dropped then).
    QRect refreshRow(const QModelIndex &index, const QRect &rowRect)
    {
        return m_cache.refresh(index, rowRect);
    }

    // What the caches hold, for the budget and the tests.
    int cachedImageCount() const { return m_cache.imageCount(); }
    qint64 cachedImageBytes() const { return m_cache.imageBytes(); }
    // How often a cached card got a new time drawn in.
    int timeRedrawCount() const { return m_cache.timeRedrawCount(); }

    // The card parts of a row's column rectangle, with the current footer.
    TicketCardGeometry splitCard(const QRect &column) const
    {
        return TicketCardGeometry::split(column, m_card.footerHeight());
    }
    const TicketCard &card() const { return m_card; }
    int hoverRow() const { return m_hoverRow; }
    bool isPrevHovered() const { return m_prevHovered; }
    bool isNextHovered() const { return m_nextHovered; }

    // Never consumes the event.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void enterTicket(int ticketId);
    void hoverChanged(bool hover);
    void hoverButtonChanged(int hover);

private:
    HoveringListView *m_listView;
    mutable TicketCard m_card;
    mutable TicketCardCache::Images m_imageCache;
    mutable TicketCardCache::Images m_hoverImageCache;
    mutable QHash<int, int> m_heightCache;

    int m_hoverRow = -1;
    bool m_upperHovered = false;
    bool m_footerHovered = false;
    bool m_nextHovered = false;
    bool m_prevHovered = false;

    // The parts, over the members above.
    mutable TicketCardCache m_cache;
    TicketRowPointer m_pointer;
};
