#include "commentdelegate.h"

#include "comments/commentrowpaint.h"
#include "comments/commentrowsview.h"
#include "comments/commentrowtime.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QPainter>

namespace {

// The rows painted from their stored pixmap: the media rows' sheet pieces
// too, their pictures and players coming on top.
bool cachedKind(int type)
{
    switch (type) {
    case CommentItem::Header:
    case CommentItem::Text:
    case CommentItem::Note:
    case CommentItem::EditorRow:
    case CommentItem::Separator:
    case CommentItem::Edited:
    case CommentItem::Image:
    case CommentItem::Video:
    case CommentItem::Audio:
        return true;
    default:
        return false;
    }
}

const QColor unreadRowColor(0x69, 0xa2, 0xef);

} // namespace

CommentItemCacheDelegate::CommentItemCacheDelegate(QObject *parent, Clock clock)
    : QStyledItemDelegate(parent)
    , rowPixmaps(RowPixmapBudgetBytes)
    , m_sizer(rowHeights)
    , m_pixmaps(rowPixmaps, m_sheet, m_sizer)
    , m_players(players, m_pixmaps, [this] { return rowsView(); })
    , m_media(m_pixmaps, m_players, m_selection)
    , m_overlay({hoveredIndex, replyHovered, starHovered, contentHovered, linkHovered})
    , m_mouse({hoveredIndex, replyHovered, starHovered, contentHovered, linkHovered}, m_players)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
    // The mouse's requests are the delegate's signals.
    connect(&m_mouse, &CommentRowMouse::commentRead, this, &CommentItemCacheDelegate::commentRead);
    connect(&m_mouse, &CommentRowMouse::commentReply, this,
            &CommentItemCacheDelegate::commentReply);
    connect(&m_mouse, &CommentRowMouse::commentStar, this, &CommentItemCacheDelegate::commentStar);
    connect(&m_mouse, &CommentRowMouse::commentItemContentActivate, this,
            &CommentItemCacheDelegate::commentItemContentActivate);
    connect(&m_mouse, &CommentRowMouse::commentHyperlinkActivated, this,
            &CommentItemCacheDelegate::commentHyperlinkActivated);
    connect(&m_mouse, &CommentRowMouse::showMoreRequested, this,
            &CommentItemCacheDelegate::showMoreRequested);
}

// The players belong to the viewport.
CommentItemCacheDelegate::~CommentItemCacheDelegate() = default;

CommentRowsView *CommentItemCacheDelegate::rowsView() const
{
    return qobject_cast<CommentRowsView *>(parent());
}

void CommentItemCacheDelegate::setPlayerFactory(CommentPlayerFactory factory)
{
    m_players.setPlayerFactory(std::move(factory));
}

void CommentItemCacheDelegate::deletePlayers()
{
    m_players.deleteAll();
}

void CommentItemCacheDelegate::clearCache()
{
    m_players.resetVideos();
    rowHeights = {};
    rowPixmaps.clear();
    m_sizer.clear();
    m_media.clear();
    m_mouse.clearLinks();
    deletePlayers();
}

void CommentItemCacheDelegate::removeFromCache(int row)
{
    rowHeights.remove(row);
    rowPixmaps.remove(row);
    m_sizer.forget(row);
    m_media.forget(row);
    m_players.forgetPrepared();
}

bool CommentItemCacheDelegate::isHoveringActiveZone() const
{
    return replyHovered || contentHovered || linkHovered || starHovered;
}

QSize CommentItemCacheDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const int row = index.row();
    const int rowCount = index.model() ? index.model()->rowCount() : 0;
    const CommentItem item = index.data(Qt::UserRole).value<CommentItem>();
    const bool first = row == 1;
    const bool last = row + 1 == rowCount;
    const bool beforeLast = row + 2 == rowCount;

    int height = m_sizer.contentHeight(option, row, item);
    if (first || last)
        height += scaledPx(30);
    if (beforeLast)
        height += scaledPx(20);
    if (height != 0 && (item.type != CommentItem::Text || item.endsTextRun))
        height += scaledPx(10);
    return QSize(columnWidth(), height);
}

void CommentItemCacheDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    CommentRowsView *view = rowsView();
    if (!view)
        return;
    m_players.prepareSoon();
    painter->setRenderHint(QPainter::Antialiasing);
    const CommentRowPaint p = CommentRowPaint::of(painter, option, index, view);
    const int type = p.item.type;

    painter->save();
    painter->setPen(Qt::white);
    painter->setBrush(QBrush(Qt::transparent));
    if (!p.isFirstRow) {
        if (p.unread && type != CommentItem::EditorRow && type != CommentItem::TopRow)
            painter->fillRect(p.rect, unreadRowColor);
        if (p.starred)
            painter->fillRect(p.rect, Qt::yellow);
    }

    if (type == CommentItem::Image)
        m_media.paintImageRow(painter, p);
    else if (type == CommentItem::Video)
        m_media.paintVideoRow(painter, p);
    else if (cachedKind(type) && !p.isTopRow)
        m_pixmaps.paint(painter, p);
    if (type == CommentItem::Audio && p.item.file)
        m_players.placeAudio(p);
    if (type == CommentItem::Text && p.selectionActive)
        m_selection.paint(painter, p, p.content);

    m_overlay.paintDepthGuides(painter, p);
    if (type != CommentItem::TopRow && p.newComment && p.item.comment) {
        QRect band = p.band;
        if (p.isFirstRow)
            band.translate(0, scaledPx(30));
        paintTimeAndTicks(option.fontMetrics, p.item, painter, band, m_clock());
    }
    m_overlay.paintHoverControls(painter, p);
    m_overlay.placeHostedWidgets(painter, p);
    painter->restore();
}

bool CommentItemCacheDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                           const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    return m_mouse.handleEvent(event, option, index, rowsView());
}

// Over a link the tool tip names the address a click opens, whatever the
// link's text says.
bool CommentItemCacheDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                         const QStyleOptionViewItem &option,
                                         const QModelIndex &index)
{
    return m_mouse.showLinkToolTip(event, view, option, index)
        || QStyledItemDelegate::helpEvent(event, view, option, index);
}
