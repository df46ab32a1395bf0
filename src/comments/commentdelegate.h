#pragma once

#include "comments/commentitem.h"
#include "comments/commentmediarows.h"
#include "comments/commentplayer.h"
#include "comments/commentrowmouse.h"
#include "comments/commentrowoverlay.h"
#include "comments/commentrowpixmaps.h"
#include "comments/commentrowplayers.h"
#include "comments/commentrowselection.h"
#include "comments/commentrowsheet.h"
#include "comments/commentrowsizer.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class CommentRowsView;

// Sizes and paints the rows of the comments view (its parent): one white
// sheet with a soft shadow down the column, each row's piece of it with
// the row's content rendered once into a pixmap kept per row; the
// relative time, read ticks, depth guides, unread and starred fills and the
// text selection drawn over it on every paint. Row heights are measured
// once per row. Both caches are keyed by row number and follow the model
// through clearCache (a rebuild) and removeFromCache (one row changed).
// The work is done by the parts it owns: the sizer, the sheet and the row
// pixmaps, the media rows and their players, the selection, the overlay
// drawn on every paint and the mouse handling.
class CommentItemCacheDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The UTC time relative times are counted to.
    using Clock = std::function<QDateTime()>;
    // What the rendered rows may take, in bytes; the row painted longest
    // ago goes first, and is rendered again when it shows.
    static constexpr int RowPixmapBudgetBytes = 64 * 1024 * 1024;

    explicit CommentItemCacheDelegate(QObject *parent = nullptr, Clock clock = Clock());
    ~CommentItemCacheDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Moves set the hover flags; a left release marks read, replies,
    // stars, opens the picture or video, or follows a link.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // The tool tip over a link: the address it opens.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // What makes the media players of the labels made from here on; empty:
    // the real one.
    void setPlayerFactory(CommentPlayerFactory factory);
    void deletePlayers();
    void clearCache();
    void removeFromCache(int row);
    bool isHoveringActiveZone() const;

    // For the tests and the budget.
    QWidget *player(const QString &rowKey) const { return players.value(rowKey); }
    bool hasRowPixmap(int row) const { return rowPixmaps.contains(row); }
    bool hasRowHeight(int row) const { return rowHeights.contains(row); }
    int rowPixmapBytes() const { return rowPixmaps.totalCost(); }
    void setRowPixmapBudget(int bytes) { rowPixmaps.setMaxCost(bytes); }

signals:
    void commentRead(CommentItem item);
    void commentReply(CommentItem item);
    void commentStar(CommentItem item);
    void commentItemContentActivate(CommentItem item);
    void commentHyperlinkActivated(QString url);
    // The link of a "Show more" row was clicked.
    void showMoreRequested(CommentItem item);

private:
    // The comments view it is the delegate of; null for another parent.
    CommentRowsView *rowsView() const;

    QModelIndex hoveredIndex;
    bool replyHovered = false;
    bool starHovered = false;
    bool contentHovered = false;
    bool linkHovered = false;
    // Player widgets by row key; children of the view's viewport.
    mutable QHash<QString, QWidget *> players;
    mutable QHash<int, int> rowHeights;
    mutable QCache<int, QPixmap> rowPixmaps;

    CommentRowSizer m_sizer;
    CommentRowSheet m_sheet;
    CommentRowPixmaps m_pixmaps;
    CommentRowSelection m_selection;
    CommentRowPlayers m_players;
    CommentMediaRows m_media;
    CommentRowOverlay m_overlay;
    CommentRowMouse m_mouse;
    Clock m_clock;
};
