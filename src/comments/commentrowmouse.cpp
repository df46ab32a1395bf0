#include "commentrowmouse.h"

#include "comments/commentrowgeometry.h"
#include "comments/commentrowplayers.h"
#include "comments/commentrowsview.h"
#include "core/globals.h"
#include "core/htmllinks.h"
#include "entities/comment.h"
#include "platform/html/safetextdocument.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

namespace Geometry = CommentRowGeometry;

namespace {

// Finds each link's text in the row's laid-out document from its plain-text
// position on and stores the rectangles it covers, relative to the
// document; a text not found gets none.
void layOutLinks(HtmlLinkPositions &links, const QString &html, int width, const QFont &font)
{
    const auto document = Geometry::rowTextDocument(html, width, font);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (auto it = links.begin(); it != links.end(); ++it) {
        CachedText &link = it.value();
        link.rects.clear();
        const QTextCursor found = findLinkText(*document, it.key(), link);
        if (found.isNull())
            continue;
        const QTextBlock block = found.block();
        const QRectF box = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        const int f = found.selectionStart() - block.position();
        const int g = found.selectionEnd() - block.position();
        const QTextLine first = lines->lineForTextPosition(f);
        const QTextLine last = lines->lineForTextPosition(g);
        if (!first.isValid() || !last.isValid())
            continue;
        const qreal xs = first.cursorToX(f);
        const qreal xe = last.cursorToX(g);
        for (int k = first.lineNumber(); k <= last.lineNumber(); ++k) {
            const QTextLine line = lines->lineAt(k);
            const bool isFirst = k == first.lineNumber();
            const bool isLast = k == last.lineNumber();
            const qreal left = box.x() + (isFirst ? xs : 0);
            const qreal right = box.x() + (isLast ? xe : box.width());
            if (right - left > 0)
                link.rects.append(QRectF(left, box.y() + line.y(), right - left, line.height()));
        }
    }
}

} // namespace

CommentRowMouse::CommentRowMouse(CommentRowHover hover, const CommentRowPlayers &players)
    : m_hover(hover)
    , m_players(players)
{ }

bool CommentRowMouse::handleEvent(QEvent *event, const QStyleOptionViewItem &option,
                                  const QModelIndex &index, CommentRowsView *view)
{
    if (!view)
        return false;
    if (view->wheelScrolling()) {
        m_hover.hoveredIndex = QModelIndex();
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseMove:
        onMouseMove(mouse->pos(), option, index, view);
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton)
            onLeftRelease(mouse->pos(), option, index);
        return true;
    default:
        // Presses go on to the view, which starts its text selection.
        return false;
    }
}

void CommentRowMouse::clearHover()
{
    m_hover.replyHovered = m_hover.starHovered = m_hover.contentHovered = m_hover.linkHovered
        = false;
}

void CommentRowMouse::onMouseMove(const QPoint &at, const QStyleOptionViewItem &option,
                                  const QModelIndex &index, CommentRowsView *view)
{
    if (!index.isValid() || !index.model() || index.row() != m_hover.hoveredIndex.row()) {
        m_hover.hoveredIndex = index;
        view->viewport()->update();
        clearHover();
        return;
    }
    clearHover();
    const CommentItem item = index.data(Qt::UserRole).value<CommentItem>();
    if (isPassive(item) && !item.showsMore)
        return;
    const RowZones zones = rowZones(option, index, item);
    if (isOtherUsers(item.comment) && !isPassive(item)) {
        m_hover.replyHovered = zones.reply.contains(at);
        m_hover.starHovered = zones.star.contains(at);
        view->viewport()->update();
    }
    const bool hasLinks = Globals::instance().htmlLinkCache().contains(item.rowKey);
    switch (item.type) {
    case CommentItem::Text:
        if (hasLinks)
            m_hover.linkHovered |= hitTestLinks(zones.content, item, option, at, false);
        break;
    case CommentItem::Image:
    case CommentItem::Video: {
        if (zones.media.isNull())
            return;
        if (item.hasCaption && hasLinks)
            m_hover.linkHovered |= hitTestLinks(zones.caption, item, option, at, false);
        m_hover.contentHovered = zones.media.contains(at);
        break;
    }
    default:
        break;
    }
}

void CommentRowMouse::onLeftRelease(const QPoint &at, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    const CommentItem item = index.data(Qt::UserRole).value<CommentItem>();
    if (item.comment && !item.comment->isRead() && option.rect.contains(at))
        emit commentRead(item);
    if (m_hover.contentHovered)
        emit commentItemContentActivate(item);
    const RowZones zones = rowZones(option, index, item);
    const bool controls = isOtherUsers(item.comment) && index.row() == m_hover.hoveredIndex.row()
        && !isPassive(item);
    if (controls) {
        if (zones.reply.contains(at)) {
            emit commentReply(item);
            return;
        }
        if (zones.star.contains(at)) {
            emit commentStar(item);
            return;
        }
    }
    if (!Globals::instance().htmlLinkCache().contains(item.rowKey))
        return;
    if (item.type == CommentItem::Text)
        m_hover.linkHovered |= hitTestLinks(zones.content, item, option, at, true);
    else if ((item.type == CommentItem::Image || item.type == CommentItem::Video) && item.hasCaption
             && !zones.media.isNull())
        m_hover.linkHovered |= hitTestLinks(zones.caption, item, option, at, true);
}

CommentRowMouse::RowZones CommentRowMouse::rowZones(const QStyleOptionViewItem &option,
                                                    const QModelIndex &index,
                                                    const CommentItem &item) const
{
    RowZones zones;
    const int depth = item.comment ? item.comment->depth() : 1;
    const int rowCount = index.model() ? index.model()->rowCount() : 0;
    const QRect band = Geometry::columnBand(option.rect);
    zones.content = Geometry::contentRect(option.rect, depth, index.row(), rowCount);
    zones.reply = Geometry::replyZone(zones.content, option.fontMetrics);
    zones.star = Geometry::starZone(band, zones.content, option.fontMetrics);
    if (item.type == CommentItem::Image) {
        if (const std::optional<QRect> media
            = Geometry::attachmentRect(zones.content.width(), zones.content, item)) {
            zones.media = *media;
            zones.caption = Geometry::captionRect(*media, zones.content, false);
        }
    } else if (item.type == CommentItem::Video) {
        // The player's own place: where the row put it when it painted.
        if (const QWidget *player = m_players.player(item.rowKey)) {
            zones.media = player->geometry();
            zones.caption = Geometry::captionRect(zones.media, zones.content, true);
        }
    }
    return zones;
}

// The link under at, laying the section's links out once (in the records
// themselves); null when there is none.
const CachedText *CommentRowMouse::linkAt(const QRect &textRect, const CommentItem &item,
                                          const QStyleOptionViewItem &option, const QPoint &at)
{
    HtmlLinkCache &cache = Globals::instance().htmlLinkCache();
    auto section = cache.find(item.rowKey);
    if (section == cache.end() || section->isEmpty())
        return nullptr;
    if (!m_laidOutSections.contains(item.rowKey)) {
        m_laidOutSections.insert(item.rowKey);
        layOutLinks(*section, item.html, textRect.width(), option.font);
    }
    for (const CachedText &link : qAsConst(*section)) {
        for (const QRectF &rect : link.rects) {
            if (rect.translated(textRect.topLeft()).contains(at))
                return &link;
        }
    }
    return nullptr;
}

// Tests the links against at, following the link hit when click is set.
bool CommentRowMouse::hitTestLinks(const QRect &textRect, const CommentItem &item,
                                   const QStyleOptionViewItem &option, const QPoint &at, bool click)
{
    const CachedText *link = linkAt(textRect, item, option, at);
    if (!link)
        return false;
    if (click && item.showsMore)
        emit showMoreRequested(item);
    else if (click)
        emit commentHyperlinkActivated(link->url);
    return true;
}

// Over a link the tool tip names the address a click opens, whatever the
// link's text says.
bool CommentRowMouse::showLinkToolTip(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return false;
    const CommentItem item = index.data(Qt::UserRole).value<CommentItem>();
    const RowZones zones = rowZones(option, index, item);
    const CachedText *link = nullptr;
    if (item.type == CommentItem::Text && !item.html.isEmpty())
        link = linkAt(zones.content, item, option, event->pos());
    else if ((item.type == CommentItem::Image || item.type == CommentItem::Video) && item.hasCaption
             && !zones.media.isNull())
        link = linkAt(zones.caption, item, option, event->pos());
    if (!link || link->url.isEmpty() || item.showsMore)
        return false;
    QToolTip::showText(event->globalPos(),
                       Qt::convertFromPlainText(link->url, Qt::WhiteSpaceNoWrap), view->viewport());
    return true;
}
