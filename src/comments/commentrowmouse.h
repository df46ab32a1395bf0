#pragma once

#include "comments/commentitem.h"
#include "comments/commentrowhover.h"

#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

class CommentRowPlayers;
class CommentRowsView;
class QAbstractItemView;
class QEvent;
class QHelpEvent;
class QPoint;
class QStyleOptionViewItem;
struct CachedText;

// The pointer over the comment rows: moves set the hover flags for painting
// and the view's cursor; a left release marks read, replies, stars, opens
// the picture or video, or follows a link; over a link the tool tip names
// the address it opens. Links are laid out once per section, in the hub's
// link records themselves. The delegate hands its signals on.
class CommentRowMouse : public QObject
{
    Q_OBJECT

public:
    // hover: the delegate's hover members; a video row's player, from
    // players, is where its picture lies.
    CommentRowMouse(CommentRowHover hover, const CommentRowPlayers &players);

    // A mouse event on the row of index in view (null: not a comment
    // view); answers whether the event was taken.
    bool handleEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                     CommentRowsView *view);
    // Shows the tool tip of the link under a tool tip event; false when
    // there is none.
    bool showLinkToolTip(QHelpEvent *event, QAbstractItemView *view,
                         const QStyleOptionViewItem &option, const QModelIndex &index);
    // Forgets which sections' links were laid out (their records went).
    void clearLinks() { m_laidOutSections = {}; }

signals:
    void commentRead(CommentItem item);
    void commentReply(CommentItem item);
    void commentStar(CommentItem item);
    void commentItemContentActivate(CommentItem item);
    void commentHyperlinkActivated(QString url);
    void showMoreRequested(CommentItem item);

private:
    struct RowZones
    {
        QRect content;
        QRect reply;
        QRect star;
        QRect media; // null without a picture or player
        QRect caption;
    };

    RowZones rowZones(const QStyleOptionViewItem &option, const QModelIndex &index,
                      const CommentItem &item) const;
    void onMouseMove(const QPoint &at, const QStyleOptionViewItem &option, const QModelIndex &index,
                     CommentRowsView *view);
    void onLeftRelease(const QPoint &at, const QStyleOptionViewItem &option,
                       const QModelIndex &index);
    void clearHover();
    const CachedText *linkAt(const QRect &textRect, const CommentItem &item,
                             const QStyleOptionViewItem &option, const QPoint &at);
    bool hitTestLinks(const QRect &textRect, const CommentItem &item,
                      const QStyleOptionViewItem &option, const QPoint &at, bool click);

    CommentRowHover m_hover;
    const CommentRowPlayers &m_players;
    // Sections whose links have been laid out (their records hold the
    // rectangles); emptied with the rows.
    QSet<QString> m_laidOutSections;
};
