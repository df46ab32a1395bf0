#include "commentrowpixmaps.h"

#include "comments/commentrowgeometry.h"
#include "comments/commentrowpaint.h"
#include "comments/commentrowsheet.h"
#include "comments/commentrowsizer.h"
#include "core/texthelpers.h"
#include "entities/comment.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextDocument>

#include <climits>
#include <memory>

namespace Geometry = CommentRowGeometry;

namespace {

const QColor authorColor(0x16, 0x60, 0xa1);
const QColor initialsColor(0xed, 0x87, 0x4f);

// A row's plain text the way rich text shows it.
QString plainTextOf(const QString &html)
{
    return Geometry::rowTextDocument(html, 1000, QFont())->toPlainText();
}

} // namespace

CommentRowPixmaps::CommentRowPixmaps(QCache<int, QPixmap> &rowPixmaps, const CommentRowSheet &sheet,
                                     const CommentRowSizer &sizer)
    : m_rowPixmaps(rowPixmaps)
    , m_sheet(sheet)
    , m_sizer(sizer)
{ }

// A stored pixmap of another size (the editor row grew, or the screen's
// ratio changed) is rendered again.
bool CommentRowPixmaps::hasUsable(const CommentRowPaint &p) const
{
    const QPixmap *cached = m_rowPixmaps.object(p.row);
    return cached
        && cached->size()
        == QSize(qRound(p.pixmapRect.width() * p.dpr), qRound(p.pixmapRect.height() * p.dpr))
        && qFuzzyCompare(cached->devicePixelRatioF(), p.dpr);
}

void CommentRowPixmaps::paint(QPainter *painter, const CommentRowPaint &p, const Body &body) const
{
    const QRect &area = p.pixmapRect;
    if (hasUsable(p)) {
        painter->drawPixmap(area.topLeft(), *m_rowPixmaps.object(p.row));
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
    m_sheet.paint(&rowPainter, p);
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
    m_rowPixmaps.insert(p.row, pixmap.release(), static_cast<int>(qMin<qint64>(bytes, INT_MAX)));
}

void CommentRowPixmaps::paintBody(QPainter *painter, const CommentRowPaint &p) const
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
        const auto document = m_sizer.takeRowDocument(p.row, p.item.html, width, p.font);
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
