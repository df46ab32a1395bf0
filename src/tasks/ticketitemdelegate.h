#pragma once

#include "tasks/ticketcard.h"

#include <QCache>
#include <QHash>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

class HoveringListView;
class Ticket;

// Paints the task list over a TicketsModel: the three host rows place the
// floating task creator, hint bubble and control bar; every task row is a
// card rendered once per state (plain, hovered) into an image kept per row;
// the last row is the pager. Also handles the pointer over the rows (hover,
// star, pager arrows, entering a task).
//
// The caches are keyed by row. They are dropped whenever the rows of the
// model change (reset, insertion, removal, move, layout change), so a new
// page is never painted from the old one's images; a data change of a row
// drops it unless only its spent time changed, which is redrawn into the
// cached images (a running timer changes it every second). Each image
// cache is bounded in bytes.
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
    void clearCaches();
    void invalidateRow(int row);
    // Brings the cached images of a row in line with its task after a data
    // change and answers the part of rowRect (the row's rectangle in the
    // view) that looks different now: null when nothing does, the time
    // text's rectangle when only the spent time changed, else rowRect (the
    // row is dropped then).
    QRect refreshRow(const QModelIndex &index, const QRect &rowRect);

    // What the caches hold, for the budget and the tests.
    int cachedImageCount() const;
    qint64 cachedImageBytes() const;
    // How often a cached card got a new time drawn in.
    int timeRedrawCount() const { return m_timeRedraws; }

    // The card parts of a row's column rectangle, with the current footer.
    TicketCardGeometry splitCard(const QRect &column) const;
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
    enum class RowKind { Creator, Hint, ControlBar, Pager, Task };
    static RowKind rowKind(const QModelIndex &index);
    static Ticket *ticketOf(const QModelIndex &index);
    // The left edge of the column in a row.
    static int columnLeft(const QRect &row);
    // Half the pager row's height: the hub keeps the one of the first pager
    // row painted or pointed at for the life of the process.
    static int pagerHalfHeight(const QRect &row);

    void watchModel(const QAbstractItemModel *model) const;
    void paintHostRow(RowKind kind, const QStyleOptionViewItem &option) const;
    void paintPager(QPainter *painter, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;
    void paintTask(QPainter *painter, const QStyleOptionViewItem &option,
                   const QModelIndex &index) const;
    struct CachedCard
    {
        QPixmap pixmap;
        TicketCardContent content;
        TicketCard::TimeArea time;
        int seconds = 0;
    };
    static TicketCard::Fill fillOf(const Ticket &ticket, bool hovered);
    CachedCard *renderRow(const Ticket &ticket, const QModelIndex &index, int rowHeight, qreal dpr,
                          bool hovered, const QPalette &palette) const;
    // Where paintTask puts a card image in a row.
    static QRect imageTarget(const QRect &row);
    qreal listRatio() const;

    // Pointer handling (ticketitemdelegate_pointer.cpp).
    void pagerEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QPoint &at);
    void taskEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                   const QPoint &at);
    void toggleStar(const QModelIndex &index);
    void repaintRow(int row);

    HoveringListView *m_listView;
    mutable TicketCard m_card;
    mutable QCache<int, CachedCard> m_imageCache;
    mutable QCache<int, CachedCard> m_hoverImageCache;
    mutable QHash<int, int> m_heightCache;
    // Rows whose task changed while the list was hidden: brought up to date
    // when they are painted next.
    QSet<int> m_staleRows;
    int m_timeRedraws = 0;
    mutable QPointer<const QAbstractItemModel> m_model;
    mutable QList<QMetaObject::Connection> m_modelConnections;

    int m_hoverRow = -1;
    bool m_upperHovered = false;
    bool m_footerHovered = false;
    bool m_nextHovered = false;
    bool m_prevHovered = false;
    // The last state sent by hoverButtonChanged (0 none, 1 active, 2
    // inactive) and a star change still on its way.
    int m_lastButtonHover = 0;
    bool m_starRequestPending = false;
};
