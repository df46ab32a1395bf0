#pragma once

#include "tasks/ticketcard.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>

class HoveringListView;
class QAbstractItemModel;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

// A task card rendered into an image, with what it shows and where its
// spent time is, so that a running timer redraws only that text.
struct TicketCardImage
{
    QPixmap pixmap;
    TicketCardContent content;
    TicketCard::TimeArea time;
    int seconds = 0;
};

// The task list's card images (plain and hovered) and row heights, keyed by
// row, over the caches the row painter holds. They are dropped whenever the
// rows of the model change (reset, insertion, removal, move, layout change),
// so a new page is never painted from the old one's images; a data change
// of a row drops it unless only its spent time changed, which is redrawn
// into the cached images. Each image cache is bounded in bytes.
class TicketCardCache : public QObject
{
    Q_OBJECT

public:
    using Images = QCache<int, TicketCardImage>;

    // list: the task list, for its palette, pixel ratio and visibility (may
    // be null).
    TicketCardCache(Images &plain, Images &hovered, QHash<int, int> &heights, TicketCard &card,
                    HoveringListView *list);

    // Follows the model's changes of rows from now on (once per model).
    void watch(const QAbstractItemModel *model);
    void clear();
    void invalidate(int row);
    // See TicketItemDelegate::refreshRow.
    QRect refresh(const QModelIndex &index, const QRect &rowRect);

    // The height of a task row, estimated at its first question; the first
    // estimate renders the plain card too.
    int rowHeight(const QStyleOptionViewItem &option, const QModelIndex &index);
    // The middle line's height of the row's card; 0 without a task.
    int middleLineHeight(const QModelIndex &index) const;
    void prerender(const QStyleOptionViewItem &option, const QModelIndex &index);
    // Draws the row's card in the state asked, rendered at its first paint.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
               bool hovered);

    int imageCount() const { return m_plain.size() + m_hovered.size(); }
    qint64 imageBytes() const { return m_plain.totalCost() + m_hovered.totalCost(); }
    int timeRedrawCount() const { return m_timeRedraws; }

private:
    TicketCardImage *render(const Ticket &ticket, const QModelIndex &index, int rowHeight,
                            qreal dpr, bool hovered, const QPalette &palette);
    void onDataChanged(const QModelIndex &first, const QModelIndex &last);

    Images &m_plain;
    Images &m_hovered;
    QHash<int, int> &m_heights;
    TicketCard &m_card;
    HoveringListView *m_list;
    // Rows whose task changed while the list was hidden: brought up to date
    // when they are painted next.
    QSet<int> m_staleRows;
    int m_timeRedraws = 0;
    QPointer<const QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
};
