#pragma once

#include <QObject>
#include <QPoint>

class HoveringListView;
class QEvent;
class QModelIndex;
class QStyleOptionViewItem;
class TicketCard;
class TicketCardCache;

// The hover state of the task list, members of the row painter: the row
// under the pointer, whether the pointer is over the upper part or the
// footer of its card, or over the pager's arrows. The pointer handling
// writes it; the painting reads it.
struct TicketRowHover
{
    int &hoverRow;
    bool &upperHovered;
    bool &footerHovered;
    bool &nextHovered;
    bool &prevHovered;
};

// The pointer over the task list's rows: hover of cards and pager arrows,
// the star, the pager's pages and entering a task. Repaints the rows whose
// look changes and tells the list which cursor to show. GUI thread only.
class TicketRowPointer : public QObject
{
    Q_OBJECT

public:
    // card: its footer height splits the cards; cache: a row whose star
    // changed is dropped from it; requestParent: owns the star requests.
    TicketRowPointer(TicketRowHover hover, HoveringListView *list, const TicketCard &card,
                     TicketCardCache &cache, QObject *requestParent);

    // Takes the mouse presses and moves over the rows below the host rows,
    // unless the list is scrolling.
    void handle(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

signals:
    void enterTicket(int ticketId);
    void hoverChanged(bool hover);
    void hoverButtonChanged(int hover);

private:
    void pagerEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const QPoint &at);
    void taskEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                   const QPoint &at);
    void toggleStar(const QModelIndex &index);
    void repaintRow(int row);

    TicketRowHover m_hover;
    HoveringListView *m_list;
    const TicketCard &m_card;
    TicketCardCache &m_cache;
    QObject *m_requestParent;
    // The last state sent by hoverButtonChanged (0 none, 1 active, 2
    // inactive) and a star change still on its way.
    int m_lastButtonHover = 0;
    bool m_starRequestPending = false;
};
