#pragma once

#include "comments/commentitem.h"
#include "comments/commentplayer.h"
#include "comments/roundedmasktable.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>
#include <memory>

class BaseEditor;
class Comment;
class CommentFile;
class CommentRowsView;
class QFontMetrics;
class QTextDocument;
struct CachedText;

// Sizes and paints the rows of the comments view (its parent): one white
// sheet with a soft shadow down the column, each row's piece of it with
// the row's content rendered once into a pixmap kept per row; the
// relative time, read ticks, depth guides, unread and starred fills and the
// text selection drawn over it on every paint. Row heights are measured
// once per row. Both caches are keyed by row number and follow the model
// through clearCache (a rebuild) and removeFromCache (one row changed).
class CommentItemCacheDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The UTC time relative times are counted to.
    using Clock = std::function<QDateTime()>;
    // What the rendered rows may take, in bytes; the row painted longest
    // ago goes first, and is rendered again when it shows.
    static constexpr int RowPixmapBudgetBytes = 64 * 1024 * 1024;
    static constexpr int MeasuredTextRows = 64;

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
    void setPlayerFactory(CommentPlayerFactory factory) { playerFactory = std::move(factory); }
    void deletePlayers();
    void clearCache();
    void removeFromCache(int row);
    bool isHoveringActiveZone() const;

    // The controls of a row: the reply button left of the content, the star
    // at the column's bottom left.
    static QRect replyZone(const QRect &content, const QFontMetrics &metrics);
    static QRect starZone(const QRect &band, const QRect &content, const QFontMetrics &metrics);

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
    struct RowPaint;
    struct MeasuredText;
    struct PreparedView
    {
        int scrollValue = 0;
        QSize viewport;
        int rowCount = -1;
    };
    struct RowZones
    {
        QRect content;
        QRect reply;
        QRect star;
        QRect media; // null without a picture or player
        QRect caption;
    };

    RowPaint rowPaint(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index, CommentRowsView *view) const;
    // Draws a row's body on its row pixmap; answers whether that pixmap may
    // be kept.
    using RowBody = std::function<bool(QPainter *rowPainter)>;
    // Draws the row's stored pixmap, or renders it (sheet, then the body:
    // paintBody without one) and stores it.
    void paintCached(QPainter *painter, const RowPaint &p, const RowBody &body = RowBody()) const;
    bool hasUsableRowPixmap(const RowPaint &p) const;
    void paintImageRow(QPainter *painter, const RowPaint &p) const;
    void paintVideoRow(QPainter *painter, const RowPaint &p) const;
    // The row's player, made on the row's first paint unless made before,
    // put in its place.
    void placeAudioPlayer(const RowPaint &p) const;
    void placeVideoPlayer(const RowPaint &p, const QRect &media) const;
    // Makes the player of the voice or video row nearest to the viewport,
    // within its height above or below it, that has none yet; one per
    // call, and calls again while more are missing. Runs after paints, so
    // that a row scrolled into view finds its player made and placed.
    void preparePlayers() const;
    // The row without a player nearest to the viewport, and how many such
    // rows lie within its height above or below it.
    RowPaint nearestWithoutPlayer(CommentRowsView *view, int *missing) const;
    bool needsPlayer(const CommentItem &item, int contentWidth) const;
    QRect paintImageBody(QPainter *painter, const RowPaint &p, const QPixmap &framed) const;
    void paintBody(QPainter *painter, const RowPaint &p) const;
    void paintSheet(QPainter *target, const RowPaint &p) const;
    void paintSheetShape(QPainter *target, const QPainterPath &shape, const QRect &area,
                         const QRect &band, bool cap, bool editorAtBottom, qreal dpr) const;
    QImage middleSheetLine(QPainter::RenderHints hints, const QRect &area, const QRect &band) const;
    void paintSelection(QPainter *painter, const RowPaint &p, const QRect &textRect) const;
    void paintDepthGuides(QPainter *painter, const RowPaint &p) const;
    void paintHoverControls(QPainter *painter, const RowPaint &p) const;
    void placeHostedWidgets(QPainter *painter, const RowPaint &p) const;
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
    int contentHeight(const QStyleOptionViewItem &option, int row, const CommentItem &item) const;
    // The text row's document laid out for its height, taken out of the
    // cache, when it was laid out from that html at that width and font;
    // else a new one.
    std::unique_ptr<QTextDocument> takeRowDocument(int row, const QString &html, int width,
                                                   const QFont &font) const;

    QModelIndex hoveredIndex;
    bool replyHovered = false;
    bool starHovered = false;
    bool contentHovered = false;
    bool linkHovered = false;
    // Player widgets by row key; children of the view's viewport.
    mutable QHash<QString, QWidget *> players;
    CommentPlayerFactory playerFactory;
    // The rounded masks of the video players, shared by them.
    std::shared_ptr<RoundedMaskTable> videoMasks = std::make_shared<RoundedMaskTable>();
    // Started by paints; runs preparePlayers once they are done.
    mutable QTimer prepareTimer;
    // The scroll position, viewport size and row count at which
    // preparePlayers last found every player made; forgotten with the
    // players and with a changed row.
    mutable PreparedView prepared;
    mutable QHash<int, int> rowHeights;
    mutable QCache<int, QPixmap> rowPixmaps;
    // Text rows laid out to be measured and not rendered yet, so that
    // rendering them does not lay them out again; by row, at most
    // MeasuredTextRows.
    mutable QCache<int, MeasuredText> measuredTexts;
    // One line of a middle row's sheet, per width and metrics.
    mutable QHash<quint64, QImage> sheetLines;
    // Picture rows whose stored pixmap was rendered before their picture
    // arrived: rendered again once the picture is on the file.
    mutable QSet<int> picturesAwaited;
    // Sections whose links have been laid out (their records hold the
    // rectangles); emptied with the rows.
    QSet<QString> laidOutSections;
    Clock m_clock;
};

// Whether the row takes no hover controls: headers, notes, "edited"
// marks, the editor and control bar rows, and text rows without text.
bool isPassive(const CommentItem &item);
// Whether someone other than the signed-in user wrote the comment.
bool isOtherUsers(const Comment *comment);

// A video's length in milliseconds as minutes and seconds, "%1:%2", both
// with two digits at least (minutes are not capped).
QString videoDurationText(int milliseconds);
// The side of a video's play icon in a media rectangle of that size.
int videoPlayIconSide(const QSize &media);
// How tall a voice-message row's player is for that attachment.
int audioRowHeight(const CommentFile *file);

// The age of a comment at nowUtc, as "just now", "%1 sec", "%1 min",
// "%1 hr", "1 day" or "%1 days"; the service's clock difference is added.
QString relativeTimeText(const Comment &comment, const QDateTime &nowUtc);
// The creation time of the item's comment at the right of band, and the
// read tick on the signed-in user's own comments.
void paintTimeAndTicks(const QFontMetrics &metrics, const CommentItem &item, QPainter *painter,
                       const QRect &band, const QDateTime &nowUtc);
