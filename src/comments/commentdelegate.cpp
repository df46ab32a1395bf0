#include "commentdelegate.h"
#include "commentdelegate_p.h"

#include "comments/baseeditor.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowsview.h"
#include "comments/commentvideolabel.h"
#include "core/globals.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QWidget>

namespace Geometry = CommentRowGeometry;

namespace {

CommentItem itemOf(const QModelIndex &index)
{
    return index.data(Qt::UserRole).value<CommentItem>();
}

int depthOf(const CommentItem &item)
{
    return item.comment ? item.comment->depth() : 1;
}

} // namespace

CommentItemCacheDelegate::CommentItemCacheDelegate(QObject *parent, Clock clock)
    : QStyledItemDelegate(parent)
    , rowPixmaps(RowPixmapBudgetBytes)
    , measuredTexts(MeasuredTextRows)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
    prepareTimer.setSingleShot(true);
    prepareTimer.setInterval(0);
    connect(&prepareTimer, &QTimer::timeout, this, &CommentItemCacheDelegate::preparePlayers);
}

// The players belong to the viewport.
CommentItemCacheDelegate::~CommentItemCacheDelegate() = default;

void CommentItemCacheDelegate::deletePlayers()
{
    for (QWidget *player : qAsConst(players))
        delete player;
    players = {};
    prepared = {};
}

void CommentItemCacheDelegate::clearCache()
{
    // A video playing full screen stops and closes its viewer first.
    for (QWidget *player : qAsConst(players)) {
        if (auto *video = qobject_cast<CommentVideoLabel *>(player))
            emit video->resetOnUpdate();
    }
    rowHeights = {};
    rowPixmaps.clear();
    measuredTexts.clear();
    picturesAwaited = {};
    laidOutSections = {};
    deletePlayers();
}

void CommentItemCacheDelegate::removeFromCache(int row)
{
    rowHeights.remove(row);
    rowPixmaps.remove(row);
    measuredTexts.remove(row);
    picturesAwaited.remove(row);
    prepared = {};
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
    const CommentItem item = itemOf(index);
    const bool first = row == 1;
    const bool last = row + 1 == rowCount;
    const bool beforeLast = row + 2 == rowCount;

    int height = contentHeight(option, row, item);
    if (first || last)
        height += scaledPx(30);
    if (beforeLast)
        height += scaledPx(20);
    if (height != 0 && (item.type != CommentItem::Text || item.endsTextRun))
        height += scaledPx(10);
    return QSize(columnWidth(), height);
}

// The part of a row's height its content takes; text layouts and fitted
// attachments are kept per row.
int CommentItemCacheDelegate::contentHeight(const QStyleOptionViewItem &option, int row,
                                            const CommentItem &item) const
{
    const int width = Geometry::contentWidth(depthOf(item));
    switch (item.type) {
    case CommentItem::Header:
        return scaledPx(33) + scaledPx(10);
    case CommentItem::Text:
    case CommentItem::Edited:
    case CommentItem::Note: {
        auto cached = rowHeights.constFind(row);
        if (cached != rowHeights.constEnd())
            return item.type == CommentItem::Note ? *cached + scaledPx(10) : *cached;
        if (item.type != CommentItem::Text) {
            const int text
                = *rowHeights.insert(row, Geometry::rowTextHeight(item.html, width, option.font));
            return item.type == CommentItem::Note ? text + scaledPx(10) : text;
        }
        auto measured = std::make_unique<MeasuredText>();
        measured->html = item.html;
        measured->width = width;
        measured->font = option.font;
        measured->document = Geometry::rowTextDocument(item.html, width, option.font);
        const int text = *rowHeights.insert(row, Geometry::documentHeight(*measured->document));
        measuredTexts.insert(row, measured.release());
        return text;
    }
    case CommentItem::Image:
    case CommentItem::Video: {
        auto cached = rowHeights.constFind(row);
        if (cached != rowHeights.constEnd())
            return *cached;
        const std::optional<QSize> fitted = Geometry::fitAttachmentSize(width, item.file);
        if (!fitted)
            return 0;
        int height = fitted->height();
        if (item.hasCaption) {
            // The caption's own box: the content's width for a picture, the
            // video's for a video, less m(30) of padding.
            const int box
                = (item.type == CommentItem::Image ? width : fitted->width()) - scaledPx(30);
            height += scaledPx(20) + Geometry::rowTextHeight(item.html, box, option.font);
        }
        rowHeights.insert(row, height);
        return height;
    }
    case CommentItem::Audio:
        return item.file ? audioRowHeight(item.file) : 0;
    case CommentItem::EditorRow: {
        const auto *editor = qobject_cast<BaseEditor *>(Globals::instance().commentEditor());
        if (!editor)
            return 0;
        if (editor->isReplyMode() && !editor->isAtBottom())
            return scaledPx(180);
        return editor->height();
    }
    case CommentItem::TopRow: {
        const QWidget *bar = Globals::instance().commentsControlBar();
        return row == 0 && bar ? bar->height() : 0;
    }
    case CommentItem::Separator:
        return scaledPx(12);
    default:
        return 0;
    }
}

std::unique_ptr<QTextDocument> CommentItemCacheDelegate::takeRowDocument(int row,
                                                                         const QString &html,
                                                                         int width,
                                                                         const QFont &font) const
{
    const std::unique_ptr<MeasuredText> measured(measuredTexts.take(row));
    if (measured && measured->width == width && measured->font == font && measured->html == html)
        return std::move(measured->document);
    return Geometry::rowTextDocument(html, width, font);
}
