// Painting of the comment rows: the sheet with its shadow, the row bodies,
// the selection, depth guides, times and read ticks.

#include "commentdelegate.h"
#include "commentdelegate_p.h"

#include "comments/commenteditor.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentrowsview.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/texthelpers.h"
#include "entities/comment.h"
#include "entities/user.h"
#include "widgets/alphablur.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace Geometry = CommentRowGeometry;

namespace {

const QColor unreadRowColor(0x69, 0xa2, 0xef);
const QColor unreadBandColor(0xe1, 0xed, 0xfd);
const QColor starredBandColor(0xfa, 0xfa, 0xd2);
const QColor authorColor(0x16, 0x60, 0xa1);
const QColor initialsColor(0xed, 0x87, 0x4f);
const QColor editorLineColor(0xde, 0xde, 0xde);
const QColor selectionColor(0xf0, 0xf0, 0xf0);
const QColor shadowColor(0, 0, 0, 60);

bool cachedKind(int type)
{
    switch (type) {
    case CommentItem::Header:
    case CommentItem::Text:
    case CommentItem::Note:
    case CommentItem::EditorRow:
    case CommentItem::Separator:
    case CommentItem::Edited:
    // The media rows' sheet pieces; their pictures and players come on top.
    case CommentItem::Image:
    case CommentItem::Video:
    case CommentItem::Audio:
        return true;
    default:
        return false;
    }
}

// A row's plain text the way rich text shows it.
QString plainTextOf(const QString &html)
{
    return Geometry::rowTextDocument(html, 1000, QFont())->toPlainText();
}

} // namespace

CommentItemCacheDelegate::RowPaint
CommentItemCacheDelegate::rowPaint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index, CommentRowsView *view) const
{
    RowPaint p;
    p.view = view;
    p.option = &option;
    p.row = index.row();
    p.rowCount = index.model() ? index.model()->rowCount() : 0;
    p.item = index.data(Qt::UserRole).value<CommentItem>();
    p.isTopRow = p.row == 0;
    p.isFirstRow = p.row == 1;
    p.isLastRow = p.row + 1 == p.rowCount;
    p.isBeforeLast = p.row + 2 == p.rowCount;

    const Comment *comment = p.item.comment;
    if (p.row >= 2) {
        const CommentItem previous
            = index.sibling(p.row - 1, index.column()).data(Qt::UserRole).value<CommentItem>();
        const bool newAuthor
            = !previous.comment || !comment || previous.comment->idUser() != comment->idUser();
        p.newComment = newAuthor || previous.comment != comment;
    }
    p.starred = comment && comment->hasSection(p.item.dataUid);
    p.unread = comment && !comment->isRead();
    p.selectionActive = (view->selecting() || view->hasSelection())
        && view->selectionStart() != view->selectionEnd() && view->selectionFirstRow() <= p.row
        && p.row <= view->selectionLastRow();
    p.dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    p.font = option.font;
    p.rect = option.rect;
    p.band = Geometry::columnBand(option.rect);
    p.pixmapRect = Geometry::pixmapRect(option.rect);
    p.content
        = Geometry::contentRect(option.rect, comment ? comment->depth() : 1, p.row, p.rowCount);
    return p;
}

void CommentItemCacheDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    auto *view = qobject_cast<CommentRowsView *>(parent());
    if (!view)
        return;
    if (!prepareTimer.isActive())
        prepareTimer.start();
    painter->setRenderHint(QPainter::Antialiasing);
    const RowPaint p = rowPaint(painter, option, index, view);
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
        paintImageRow(painter, p);
    else if (type == CommentItem::Video)
        paintVideoRow(painter, p);
    else if (cachedKind(type) && !p.isTopRow)
        paintCached(painter, p);
    if (type == CommentItem::Audio && p.item.file)
        placeAudioPlayer(p);
    if (type == CommentItem::Text && p.selectionActive)
        paintSelection(painter, p, p.content);

    paintDepthGuides(painter, p);
    if (type != CommentItem::TopRow && p.newComment && p.item.comment) {
        QRect band = p.band;
        if (p.isFirstRow)
            band.translate(0, scaledPx(30));
        paintTimeAndTicks(option.fontMetrics, p.item, painter, band, m_clock());
    }
    paintHoverControls(painter, p);
    placeHostedWidgets(painter, p);
    painter->restore();
}

// Draws the row's stored pixmap, or renders and stores it first. A stored
// pixmap of another size (the editor row grew, or the screen's ratio
// changed) is rendered again.
bool CommentItemCacheDelegate::hasUsableRowPixmap(const RowPaint &p) const
{
    const QPixmap *cached = rowPixmaps.object(p.row);
    return cached
        && cached->size()
        == QSize(qRound(p.pixmapRect.width() * p.dpr), qRound(p.pixmapRect.height() * p.dpr))
        && qFuzzyCompare(cached->devicePixelRatioF(), p.dpr);
}

// A stored pixmap of another size (the editor row grew, or the screen's
// ratio changed) is rendered again.
void CommentItemCacheDelegate::paintCached(QPainter *painter, const RowPaint &p,
                                           const RowBody &body) const
{
    const QRect &area = p.pixmapRect;
    if (hasUsableRowPixmap(p)) {
        painter->drawPixmap(area.topLeft(), *rowPixmaps.object(p.row));
        return;
    }
    const QSize deviceSize(qRound(area.width() * p.dpr), qRound(area.height() * p.dpr));
    if (deviceSize.isEmpty())
        return;

    auto pixmap = std::make_unique<QPixmap>(deviceSize);
    pixmap->setDevicePixelRatio(p.dpr);
    pixmap->fill(Qt::transparent);
    QPainter rowPainter(pixmap.get());
    rowPainter.setRenderHints(painter->renderHints());
    rowPainter.setFont(p.font);
    rowPainter.setBrush(painter->brush());
    rowPainter.translate(-area.topLeft());
    paintSheet(&rowPainter, p);
    bool keep = true;
    if (body)
        keep = body(&rowPainter);
    else
        paintBody(&rowPainter, p);
    rowPainter.end();
    painter->drawPixmap(area.topLeft(), *pixmap);
    if (!keep)
        return;
    const qint64 bytes
        = static_cast<qint64>(deviceSize.width()) * deviceSize.height() * (pixmap->depth() / 8);
    rowPixmaps.insert(p.row, pixmap.release(), static_cast<int>(qMin<qint64>(bytes, INT_MAX)));
}

void CommentItemCacheDelegate::paintBody(QPainter *painter, const RowPaint &p) const
{
    const QRect &content = p.content;
    switch (p.item.type) {
    case CommentItem::Header: {
        const Comment *comment = p.item.comment;
        const int side = scaledPx(33);
        const QSize deviceSide(qRound(side * p.dpr), qRound(side * p.dpr));
        const QString name = comment ? comment->authorName() : QString();
        QPixmap avatar = comment && !comment->authorAvatar().isNull()
            ? PixmapUtils::roundLogo(comment->authorAvatar(), deviceSide, false, false)
            : PixmapUtils::initialsLogo(name, Qt::white, initialsColor, deviceSide, false, false, 0,
                                        QStringLiteral("Sans Serif"));
        avatar.setDevicePixelRatio(p.dpr);
        painter->drawPixmap(QPoint(content.left(), content.top() + scaledPx(10)), avatar);
        // Set apart, so that a right-to-left name keeps to its own box.
        const QString shownName = isolatedName(name);
        const QRect nameBox
            = painter->fontMetrics().boundingRect(QRect(0, 0, 100 * 100, 100 * 100), 0, shownName);
        painter->setPen(authorColor);
        painter->drawText(
            QRect(content.left() + static_cast<int>(avatar.width() / p.dpr) + scaledPx(10),
                  content.top() + scaledPx(10) - scaledPx(2), nameBox.width(), scaledPx(33)),
            Qt::AlignLeft | Qt::AlignVCenter, shownName);
        break;
    }
    case CommentItem::Text: {
        const int width = content.width();
        const auto document = takeRowDocument(p.row, p.item.html, width, p.font);
        QPixmap text(qRound(width * p.dpr), qRound(content.height() * p.dpr));
        if (text.isNull())
            break;
        text.setDevicePixelRatio(p.dpr);
        text.fill(Qt::transparent);
        QPainter textPainter(&text);
        textPainter.setFont(p.font);
        textPainter.setBrush(painter->brush());
        textPainter.setRenderHints(painter->renderHints());
        document->drawContents(&textPainter);
        textPainter.end();
        painter->drawPixmap(content.topLeft(), text);
        break;
    }
    case CommentItem::Note:
    case CommentItem::Edited: {
        QFont font = p.font;
        if (p.item.type == CommentItem::Note) {
            font.setItalic(true);
            font.setPixelSize(QFontInfo(p.font).pixelSize() * 7 / 8);
            painter->setPen(Qt::darkGreen);
        } else {
            font.setPixelSize(scaledPx(10));
            painter->setPen(Qt::gray);
        }
        painter->setFont(font);
        painter->drawText(
            QRect(QPoint(content.left(), content.top() + scaledPx(10)), content.bottomRight()), 0,
            plainTextOf(p.item.html));
        painter->setFont(p.font);
        break;
    }
    case CommentItem::Separator: {
        const int y = (content.top() + content.bottom()) / 2;
        painter->setPen(Qt::lightGray);
        painter->drawLine(content.left(), y, content.right(), y);
        break;
    }
    default:
        break;
    }
}

void CommentItemCacheDelegate::paintSheet(QPainter *target, const RowPaint &p) const
{
    target->save();
    target->setPen(Qt::white);
    target->setBrush(Qt::white);
    const QRect &b = p.band;
    const qreal radius = scaledPx(1) + scaledPx(3);
    const int m10 = scaledPx(10);

    QPainterPath shape;
    bool cap = false;
    bool editorAtBottom = false;
    if (p.isLastRow) {
        // The cap closes around the editor's writing frame when the editor
        // sits in this row.
        const auto *editor = qobject_cast<CommentEditor *>(Globals::instance().commentEditor());
        int extent = 0;
        editorAtBottom = editor && editor->isAtBottom();
        if (editorAtBottom)
            extent = editor->heightWithoutControls()
                - (baseFontPixelSize == 17 ? scaledPx(2) : scaledPx(4));
        const qreal y0 = b.top() + extent - 1;
        shape.setFillRule(Qt::WindingFill);
        shape.moveTo(b.left(), b.top());
        shape.lineTo(b.left(), y0 + radius);
        shape.quadTo(b.left(), y0 + 2 * radius, b.left() + radius, y0 + 2 * radius);
        shape.lineTo(b.right() - radius, y0 + 2 * radius);
        shape.quadTo(b.right(), y0 + 2 * radius, b.right(), y0 + radius);
        shape.lineTo(b.right(), b.top());
        shape.translate(0.5, -0.5);
        cap = true;
    } else if (p.isFirstRow) {
        // Down to where the next row's piece starts, so that the shadow runs
        // on across the row edge without a step (the pixmap clips the rest).
        const qreal bottom = b.bottom() + m10;
        shape.moveTo(b.left(), bottom);
        shape.lineTo(b.left(), b.top() + radius);
        shape.quadTo(b.left(), b.top(), b.left() + radius, b.top());
        shape.lineTo(b.right() - radius, b.top());
        shape.quadTo(b.right(), b.top(), b.right(), b.top() + radius);
        shape.lineTo(b.right(), bottom);
        shape.translate(0.5, m10 + 0.5);
        cap = true;
    } else if (!p.isTopRow) {
        shape.addRect(QRect(QPoint(b.left(), b.top() - m10), QPoint(b.right(), b.bottom() + m10)));
    }

    if (!shape.isEmpty()) {
        if (!cap && qFuzzyCompare(p.dpr, 1.0)) {
            // Every line of a middle row's sheet is the same: one line,
            // made once per width, is stretched down the row.
            target->drawImage(p.pixmapRect,
                              middleSheetLine(target->renderHints(), p.pixmapRect, p.band));
        } else {
            paintSheetShape(target, shape, p.pixmapRect, p.band, cap, editorAtBottom, p.dpr);
        }
    }

    const int type = p.item.type;
    if (!p.isFirstRow && p.unread && type != CommentItem::EditorRow && type != CommentItem::TopRow)
        target->fillRect(b, unreadBandColor);
    if (p.starred) {
        target->fillRect(b, starredBandColor);
        QFont glyphFont = p.font;
        glyphFont.setFamily(QStringLiteral("Fontello"));
        glyphFont.setPixelSize(scaledPx(15));
        target->setFont(glyphFont);
        target->setPen(commentStarColor);
        const int side = qMin(p.content.height(), p.option->fontMetrics.height() + scaledPx(4));
        target->drawText(QRect(b.left() + m10, b.bottom() - side, side, side),
                         Qt::AlignHCenter | Qt::AlignVCenter, QString(QChar(commentStarGlyph)));
    }
    target->restore();
}

// The sheet of one row piece: the blurred shadow of its shape, then the
// shape in white.
void CommentItemCacheDelegate::paintSheetShape(QPainter *target, const QPainterPath &shape,
                                               const QRect &area, const QRect &b, bool cap,
                                               bool editorAtBottom, qreal dpr) const
{
    const int m10 = scaledPx(10);
    const QSize device(qRound(area.width() * dpr), qRound(area.height() * dpr));
    // A middle row's rectangle covers every line of its image alike, and
    // the blur repeats the last line down the target: one line of it
    // makes the whole shadow.
    const QSize shapeSize = cap ? device + QSize(m10, m10) : QSize(device.width() + m10, 1);
    QImage shapeImage(shapeSize, QImage::Format_ARGB32_Premultiplied);
    shapeImage.setDevicePixelRatio(dpr);
    shapeImage.fill(0);
    {
        QPainter shapePainter(&shapeImage);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.translate(-area.topLeft());
        shapePainter.setBrush(Qt::white);
        if (cap) {
            shapePainter.setPen(target->pen());
            shapePainter.setCompositionMode(QPainter::CompositionMode_Source);
            shapePainter.drawPath(shape);
        } else {
            shapePainter.fillPath(shape, Qt::white);
        }
        if (editorAtBottom) {
            shapePainter.setPen(
                QPen(QBrush(editorLineColor), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            const qreal y = b.top() + m10 - 0.5;
            shapePainter.drawLine(QPointF(b.left() + scaledPx(40) + 0.5, y),
                                  QPointF(b.right() - scaledPx(40) + 0.5, y));
        }
    }
    QImage shadow(device, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(0);
    blurAlpha(shapeImage, shadow, qRound(scaledPx(9) * dpr));
    {
        QPainter shadowPainter(&shadow);
        shadowPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        shadowPainter.fillRect(QRectF(QPointF(0, 0), QSizeF(device) / dpr), shadowColor);
    }
    target->drawImage(area.topLeft(), shadow);
    if (cap)
        target->drawImage(area.topLeft(), shapeImage);
    else
        target->fillPath(shape, Qt::white);
}

QImage CommentItemCacheDelegate::middleSheetLine(QPainter::RenderHints hints, const QRect &area,
                                                 const QRect &band) const
{
    const int m10 = scaledPx(10);
    const int radius = scaledPx(9);
    const quint64 key = quint64(area.width()) | quint64(band.left() - area.left()) << 16
        | quint64(band.width()) << 32 | quint64(m10) << 48 | quint64(radius) << 56;
    auto found = sheetLines.constFind(key);
    if (found != sheetLines.constEnd())
        return *found;
    const QRect lineArea(0, 0, area.width(), 1);
    const QRect lineBand(band.left() - area.left(), 0, band.width(), 1);
    QPainterPath shape;
    shape.addRect(QRect(QPoint(lineBand.left(), lineBand.top() - m10),
                        QPoint(lineBand.right(), lineBand.bottom() + m10)));
    QImage line(lineArea.size(), QImage::Format_ARGB32_Premultiplied);
    line.fill(0);
    QPainter painter(&line);
    painter.setRenderHints(hints);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    paintSheetShape(&painter, shape, lineArea, lineBand, false, false, 1.0);
    painter.end();
    return *sheetLines.insert(key, line);
}

// Highlights the selected words of the row's text laid out in textRect and
// hands their plain text to the view.
void CommentItemCacheDelegate::paintSelection(QPainter *painter, const RowPaint &p,
                                              const QRect &textRect) const
{
    CommentRowsView::TextCollector &collector = p.view->textCollector();
    const int y0 = p.view->verticalScrollBar()->value() + textRect.top();
    const auto document = Geometry::rowTextDocument(p.item.html, textRect.width(), p.font);
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QPoint start = p.view->selectionStart();
    const QPoint end = p.view->selectionEnd();
    const int a
        = layout->hitTest(QPointF(start.x() - textRect.left(), start.y() - y0), Qt::FuzzyHit);
    const int b = layout->hitTest(QPointF(end.x() - textRect.left(), end.y() - y0), Qt::FuzzyHit);
    QStringList &texts = collector.rowTexts;
    while (texts.size() < p.row + 1)
        texts.append(QString());
    if (a == b) {
        texts[p.row].clear();
        return;
    }

    QTextCharFormat hidden;
    hidden.setBackground(Qt::transparent);
    hidden.setForeground(Qt::transparent);
    hidden.setUnderlineColor(Qt::transparent);
    QTextCursor whole(document.get());
    whole.select(QTextCursor::Document);
    whole.mergeCharFormat(hidden);

    QTextCursor cursor(document.get());
    cursor.setPosition(qMin(a, b));
    if (!cursor.atStart() && p.row > 0) {
        for (int i = 0; i < p.row; ++i)
            texts[i].clear();
    }
    cursor.movePosition(QTextCursor::StartOfWord);
    cursor.setPosition(qMax(a, b), QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    if (!cursor.atEnd()) {
        for (int i = p.row; i < texts.size(); ++i)
            texts[i].clear();
    }
    collector.collected = true;
    texts[p.row] = cursor.selection().toPlainText() + QLatin1Char('\n');

    QTextCharFormat selected = hidden;
    selected.setBackground(selectionColor);
    cursor.mergeCharFormat(selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(textRect.topLeft());
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    document->drawContents(painter);
    painter->restore();
}

void CommentItemCacheDelegate::paintDepthGuides(QPainter *painter, const RowPaint &p) const
{
    if (p.isLastRow || !p.item.comment)
        return;
    painter->save();
    painter->setPen(
        QPen(QBrush(Qt::lightGray), scaledPx(1), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = 1; i < p.item.comment->depth(); ++i) {
        const qreal x = p.content.left() - (scaledPx(25) * i + 0.5);
        painter->drawLine(QPointF(x, p.content.top()), QPointF(x, p.content.bottom()));
    }
    painter->restore();
}

QString relativeTimeText(const Comment &comment, const QDateTime &nowUtc)
{
    const qint64 s = comment.dtaCreate().secsTo(nowUtc)
        + Globals::instance().options()->serverTimeDifference();
    if (s / 86400 == 1)
        return QObject::tr("1 day");
    if (s > 172799)
        return QObject::tr("%1 days").arg(s / 86400);
    if (s <= 3599 && s > 59)
        return QObject::tr("%1 min").arg(s / 60);
    if (s < 1)
        return QObject::tr("just now");
    if (s <= 59)
        return QObject::tr("%1 sec").arg(s);
    return QObject::tr("%1 hr").arg(s / 3600);
}

void paintTimeAndTicks(const QFontMetrics &metrics, const CommentItem &item, QPainter *painter,
                       const QRect &band, const QDateTime &nowUtc)
{
    if (!item.comment)
        return;
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(scaledPx(10));
    painter->setFont(font);
    painter->setPen(Qt::gray);
    const QString text = relativeTimeText(*item.comment, nowUtc);
    const int hh = item.type == CommentItem::Header ? scaledPx(33) : metrics.height();
    const int tickWidth = scaledPx(17);
    const int textWidth = painter->fontMetrics().boundingRect(text).width();
    const int right = band.right() - scaledPx(30);
    const QRect box(QPoint(right - (textWidth + scaledPx(5) + tickWidth) + 1, band.top()),
                    QPoint(right, band.top() + hh - 1));
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);

    if (!isOtherUsers(item.comment)) {
        const QString icon = item.comment->seenByCount() > 0
            ? QStringLiteral(":/assets/images/double-tick.svg")
            : QStringLiteral(":/assets/images/tick.svg");
        const int ih = tickWidth * 138 / 229;
        const QPixmap tick = PixmapUtils::svgIcon(icon, QSize(tickWidth, ih), false,
                                                  painter->device()->devicePixelRatioF());
        painter->drawPixmap(
            QRect(box.right() - tickWidth + 1, band.top() + (hh - ih) / 2, tickWidth, ih), tick);
    }
    painter->restore();
}
