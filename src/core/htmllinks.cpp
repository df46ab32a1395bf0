#include "htmllinks.h"

#include "platform/html/htmldocument.h"
#include "platform/html/safetextdocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// A character that marks where a link starts in a copy of the HTML: one the
// rendered text of html does not hold, so each one found there is a mark.
// Null when the candidates are all taken.
QChar markFor(const QString &html, const QString &plain)
{
    for (ushort code = 0xe000; code < 0xe010; ++code) {
        const QChar mark(code);
        if (!html.contains(mark) && !plain.contains(mark))
            return mark;
    }
    return QChar();
}

struct AnchorStart
{
    int offset;
    int index;
};

// Turns the starts' offsets, bytes of the UTF-8 form of html in ascending
// order, into offsets of html itself, in one walk over the text; false when
// the text does not encode as the walk counts (a lone surrogate).
bool toTextOffsets(const QString &html, QVector<AnchorStart> &starts)
{
    const int lastBytes = starts.last().offset;
    int bytes = 0;
    int at = 0;
    for (AnchorStart &start : starts) {
        while (at < html.size() && bytes < start.offset) {
            const ushort unit = html.at(at).unicode();
            const bool pair = QChar::isHighSurrogate(unit) && at + 1 < html.size()
                && html.at(at + 1).isLowSurrogate();
            bytes += pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
            at += pair ? 2 : 1;
        }
        start.offset = at;
    }
    return html.leftRef(starts.last().offset).toUtf8().size() == lastBytes;
}

// The plain-text position of each start, in the order given: the HTML is
// rendered once with a mark at every start, and the rendering is walked
// beside the one without marks. A mark can keep a blank after it from
// collapsing into the one before it; such a blank is passed over. Empty
// when the two renderings differ otherwise.
QVector<int> markedPositions(const QString &html, const QVector<AnchorStart> &starts)
{
    const QString plain = html::SafeTextDocument::plainText(html);
    const QChar mark = markFor(html, plain);
    if (mark.isNull())
        return {};
    QString marked;
    marked.reserve(html.size() + starts.size());
    int from = 0;
    for (const AnchorStart &start : starts) {
        marked += html.midRef(from, start.offset - from);
        marked += mark;
        from = start.offset;
    }
    marked += html.midRef(from);
    const QString rendered = html::SafeTextDocument::plainText(marked);
    QVector<int> positions;
    positions.reserve(starts.size());
    int at = 0;
    for (const QChar c : rendered) {
        if (c == mark)
            positions.append(at);
        else if (at < plain.size() && plain.at(at) == c)
            ++at;
        else if (!c.isSpace())
            return {};
    }
    if (at != plain.size() || positions.size() != starts.size())
        return {};
    return positions;
}

} // namespace

// The anchors as the HTML parser reads them, the way the row's text is
// rendered: a record's address is the href of the element whose text it
// covers, whatever its other attributes hold; its position is where its
// text starts in the rendered document.
HtmlLinkPositions splitHtmlLinks(const QString &html)
{
    HtmlLinkPositions links;
    const html::HtmlDocument document = html::HtmlDocument::parse(html);
    const QVector<html::HtmlNode> anchors = document.root().elementsByTag(QStringLiteral("a"));
    QVector<AnchorStart> starts;
    for (int i = 0; i < anchors.size(); ++i) {
        const int offset = anchors.at(i).sourceByteOffset();
        if (offset >= 0)
            starts.append({offset, i});
    }
    if (starts.isEmpty())
        return links;
    std::stable_sort(starts.begin(), starts.end(), [](const AnchorStart &a, const AnchorStart &b) {
        return a.offset < b.offset;
    });
    if (!toTextOffsets(html, starts)) {
        for (AnchorStart &start : starts)
            start.offset = anchors.at(start.index).sourceOffset();
    }
    QVector<int> positions = markedPositions(html, starts);
    if (positions.isEmpty()) {
        // Rendered a piece at a time: the text before each start.
        for (const AnchorStart &start : qAsConst(starts))
            positions.append(html::SafeTextDocument::plainText(html.left(start.offset)).size());
    }
    for (int i = 0; i < starts.size(); ++i) {
        const html::HtmlNode &anchor = anchors.at(starts.at(i).index);
        CachedText link;
        link.url = anchor.attribute(QStringLiteral("href"));
        link.text = anchor.innerHtml();
        link.hasClass = !anchor.attribute(QStringLiteral("class")).isEmpty();
        links.insert(positions.at(i), link);
    }
    return links;
}

namespace {

// Whether every character of the selection renders as a link to url.
bool showsLink(const QTextDocument &document, const QTextCursor &found, const QString &url)
{
    QTextCursor at(const_cast<QTextDocument *>(&document));
    for (int p = found.selectionStart(); p < found.selectionEnd(); ++p) {
        at.setPosition(p + 1);
        const QTextCharFormat format = at.charFormat();
        if (!format.isAnchor() || format.anchorHref() != url)
            return false;
    }
    return true;
}

} // namespace

QTextCursor findLinkText(const QTextDocument &document, int position, const CachedText &link)
{
    // The text as a reader sees it: references decoded, markup gone.
    const QString text = QTextDocumentFragment::fromHtml(link.text).toPlainText();
    if (text.isEmpty())
        return QTextCursor();
    // The same words elsewhere (plain text, another link) are no place to
    // click this link.
    const auto flags = QTextDocument::FindCaseSensitively;
    for (QTextCursor found = document.find(text, position, flags); !found.isNull();
         found = document.find(text, found.selectionStart() + 1, flags)) {
        if (showsLink(document, found, link.url))
            return found;
    }
    return QTextCursor();
}
