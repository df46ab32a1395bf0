#include "commentrowgeometry.h"

#include "comments/commentitem.h"
#include "entities/commentfile.h"
#include "platform/html/safetextdocument.h"
#include "widgets/formmetrics.h"
#include "widgets/uimetrics.h"

#include <QFontMetrics>
#include <QTextOption>

#include <cmath>

namespace CommentRowGeometry {

namespace {

QRect centred(const QSize &size, const QRect &on)
{
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(on.center());
    return rect;
}

} // namespace

int indent(int depth)
{
    return (depth - 1) * scaledPx(25);
}

int contentWidth(int depth)
{
    const int sizingWidth = static_cast<int>(columnWidth() * 0.665) - indent(depth);
    return sizingWidth + scaledPx(1);
}

QRect columnBand(const QRect &row)
{
    return centred(QSize(columnWidth(), row.height()), row);
}

QRect pixmapRect(const QRect &row)
{
    return centred(QSize(columnWidth() + 2 * scaledPx(10), row.height()), row);
}

QRect contentRect(const QRect &row, int depth, int rowNumber, int rowCount)
{
    QRect rect = centred(QSize(contentWidth(depth), row.height()), row);
    rect.translate(indent(depth) / 2, 0);
    if (rowNumber == 1)
        rect.setTop(rect.top() + scaledPx(30));
    if (rowNumber + 1 == rowCount)
        rect.setBottom(rect.bottom() - scaledPx(30));
    if (rowNumber + 2 == rowCount)
        rect.setBottom(rect.bottom() - scaledPx(20));
    return rect;
}

QSize fitAttachmentSize(int available, const QSize &fileSize)
{
    const float scale = static_cast<float>(interfaceScale);
    const int w = static_cast<int>(static_cast<float>(fileSize.width()) * scale);
    const int h = static_cast<int>(static_cast<float>(fileSize.height()) * scale);
    // A file without height fits as a zero-height strip rather than dividing
    // by zero.
    const double ratio
        = fileSize.height() > 0 ? static_cast<double>(fileSize.width()) / fileSize.height() : 0.0;
    const int narrowest = attachmentMinSide;
    const auto fitted = [&] {
        return QSize(available, ratio > 0 ? static_cast<int>(available / ratio) : 0);
    };
    if (w > h) {
        if (w > available)
            return fitted();
        if (w >= narrowest)
            return QSize(w, h);
        return QSize(narrowest, narrowest);
    }
    if (w > available)
        return fitted();
    return QSize(std::max(w, narrowest), h);
}

std::optional<QSize> fitAttachmentSize(int available, const CommentFile *file)
{
    if (!file)
        return std::nullopt;
    return fitAttachmentSize(available, file->fileSize());
}

std::optional<QRect> attachmentRect(int available, const QRect &area, const CommentItem &item)
{
    const std::optional<QSize> size = fitAttachmentSize(available, item.file);
    if (!size)
        return std::nullopt;
    const int left = (area.left() + area.right()) / 2 - size->width() / 2;
    return QRect(QPoint(left, area.top()), *size);
}

QRect videoMediaRect(const QSize &fitted, const QRect &content)
{
    const int left = (content.left() + content.right()) / 2 - (fitted.width() - 1) / 2;
    return QRect(left, content.top(), fitted.width(), fitted.height() - 1);
}

QRect captionRect(const QRect &media, const QRect &content, bool video)
{
    const int left = video ? media.left() : content.left();
    const int right = video ? media.right() : content.right();
    return QRect(QPoint(left + scaledPx(20), media.bottom() + scaledPx(10)),
                 QPoint(right - scaledPx(10), content.bottom() - scaledPx(15)));
}

QRect replyZone(const QRect &content, const QFontMetrics &metrics)
{
    const int side = scaledPx(10) + metrics.height();
    const int left = content.left() - (scaledPx(10) + 2 * scaledPx(25));
    return QRect(left, content.bottom() - side, side, side);
}

QRect starZone(const QRect &band, const QRect &content, const QFontMetrics &metrics)
{
    const int side = qMin(content.height(), metrics.height() + scaledPx(4));
    return QRect(band.left() + scaledPx(10), band.bottom() - side, side, side);
}

std::unique_ptr<QTextDocument> rowTextDocument(const QString &html, int width, const QFont &font)
{
    auto document = std::make_unique<html::SafeTextDocument>();
    document->setPageSize(QSizeF(width, -1));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setDefaultFont(font);
    document->setDocumentMargin(0.1);
    document->setTextWidth(width);
    document->setHtml(html);
    return document;
}

int rowTextHeight(const QString &html, int width, const QFont &font)
{
    return documentHeight(*rowTextDocument(html, width, font));
}

int documentHeight(const QTextDocument &document)
{
    return static_cast<int>(std::ceil(document.size().height()));
}

} // namespace CommentRowGeometry
