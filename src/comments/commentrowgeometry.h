#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class CommentFile;
class QFontMetrics;
class QTextDocument;
struct CommentItem;

// Where a comment row's parts lie. Sizing, painting and the mouse handling
// of the comment list all take their rectangles from here, so the three
// agree to the pixel. Every row is one column wide (columnWidth()); a reply
// is indented by its depth while its right edge stays where a top-level
// comment's is.
namespace CommentRowGeometry {

// (depth - 1) * m(25); depth 1 is a top-level comment.
int indent(int depth);
// The width text is laid out at: the content width of the row.
int contentWidth(int depth);

// The column, centred on the row rectangle.
QRect columnBand(const QRect &row);
// The column with m(10) to spare on each side: the area of a row's pixmap.
QRect pixmapRect(const QRect &row);
// The content: contentWidth wide, indented, with the extra space of row 1
// (top) and of the last two rows (bottom) taken off.
QRect contentRect(const QRect &row, int depth, int rowNumber, int rowCount);

// The size an attachment of fileSize pixels is shown at in `available`
// pixels: scaled by the start-up interface scale, at most `available` wide,
// at least attachmentMinSide wide (a small landscape picture becomes a
// square).
QSize fitAttachmentSize(int available, const QSize &fileSize);
std::optional<QSize> fitAttachmentSize(int available, const CommentFile *file);
// The fitted attachment centred horizontally in area, at its top.
std::optional<QRect> attachmentRect(int available, const QRect &area, const CommentItem &item);
// The frame of a video: as wide as the fitted video, one pixel shorter,
// centred in the content at its top.
QRect videoMediaRect(const QSize &fitted, const QRect &content);
// The caption below a picture (left and right from the content) or a video
// (left and right from the media rectangle).
QRect captionRect(const QRect &media, const QRect &content, bool video);

// The controls of a row: the reply button left of the content, the star
// at the column's bottom left.
QRect replyZone(const QRect &content, const QFontMetrics &metrics);
QRect starZone(const QRect &band, const QRect &content, const QFontMetrics &metrics);

// The document a row's rich text is laid out in, both to measure and to
// paint it: width `width`, margin 0.1, left aligned, wrapping at word
// boundaries (anywhere when a word is wider). Loads no resource outside the
// program.
std::unique_ptr<QTextDocument> rowTextDocument(const QString &html, int width, const QFont &font);
// The whole pixels that document takes for html.
int rowTextHeight(const QString &html, int width, const QFont &font);
// The whole pixels a laid-out row document takes.
int documentHeight(const QTextDocument &document);

} // namespace CommentRowGeometry
