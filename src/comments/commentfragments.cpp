#include "commentfragments.h"

#include "attachinfo.h"

namespace commentfragments {

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString number(int value)
{
    return QString::number(value);
}

} // namespace

QString video(const AttachInfo &record, const QString &caption)
{
    // QString::arg with several strings fills every placeholder in one pass.
    if (caption.isEmpty())
        return QStringLiteral(
                   "<div class=\"bu-video-wrapper\"><video class=\"bu-video\" data-id=\"%1\" "
                   "width=\"%2\" height=\"[%3]\"><source type=\"%4\" src=\"%5\" /><a "
                   "class=\"bu-video-fallback-link\" href=\"%5\"><img "
                   "class=\"bu-video-fallback-img\" "
                   "src=\"%6\" width=\"%7\" height=\"%8\" alt=\"Poster-%1\" /></a></video></div>\n")
            .arg(number(record.id), number(record.fileWidth), number(record.fileHeight),
                 escaped(record.mimeType), escaped(record.fileUrl), escaped(record.mediumUrl),
                 number(record.mediumWidth), number(record.mediumHeight));
    return QStringLiteral(
               "<div class=\"bu-video-wrapper\"><div class=\"bu-video-buttons-wrapper\"> <video "
               "class=\"bu-video\" data-id=\"%1\" width=\"%2\" height=\"[%3]\"><source "
               "type=\"%4\"src=\"%5\" /><a class=\"bu-video-fallback-link\" href=\"%5\">  <img "
               "class=\"bu-video-fallback-img\" src=\"%6\" alt=\"Poster-%1\" width=\"%7\" "
               "height=\"%8\" /></a>  </video><div class=\"bu-video-comment\">%9</div></div></div>")
        .arg(number(record.id), number(record.fileWidth), number(record.fileHeight),
             escaped(record.mimeType), escaped(record.fileUrl), escaped(record.mediumUrl),
             number(record.mediumWidth), number(record.mediumHeight), escaped(caption));
}

QString image(const AttachInfo &record, const QString &caption, bool lineFeed)
{
    const QString comment = caption.isEmpty()
        ? QStringLiteral(" ")
        : QStringLiteral("<div class=\"bu-image-comment\">%1</div>").arg(escaped(caption));
    return QStringLiteral(
               "<div class=\"bu-image-wrapper\"><img class=\"bu-image\" data-id=\"%1\" "
               "src=\"%2\" width=\"%3\" height=\"%4\" alt=\"Screenshot-%1\" />%5</div>%6")
        .arg(number(record.id), escaped(record.mediumUrl), number(record.mediumWidth),
             number(record.mediumHeight), comment, lineFeed ? QStringLiteral("\n") : QString());
}

QString file(const AttachInfo &record)
{
    return QStringLiteral("<div><a href=\"%2\" class=\"bu-file\" data-id=\"%1\">%3</a></div>\n")
        .arg(number(record.id), escaped(record.fileUrl), escaped(record.fileName));
}

QString editorSeparator()
{
    return QStringLiteral("<div><hr /></div>");
}

QString storedSeparator()
{
    return QStringLiteral("<div contenteditable=\"false\"><hr /></div>");
}

} // namespace commentfragments
