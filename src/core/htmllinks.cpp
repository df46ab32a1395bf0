#include "htmllinks.h"

#include "platform/html/htmldocument.h"
#include "platform/html/safetextdocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

int plainTextLength(const QString &html)
{
    return html::SafeTextDocument::plainText(html).size();
}

} // namespace

// The anchors as the HTML parser reads them, the way the row's text is
// rendered: a record's address is the href of the element whose text it
// covers, whatever its other attributes hold.
HtmlLinkPositions splitHtmlLinks(const QString &html)
{
    HtmlLinkPositions links;
    const html::HtmlDocument document = html::HtmlDocument::parse(html);
    const QVector<html::HtmlNode> anchors = document.root().elementsByTag(QStringLiteral("a"));
    for (const html::HtmlNode &anchor : anchors) {
        const int start = anchor.sourceOffset();
        if (start < 0)
            continue;
        CachedText link;
        link.url = anchor.attribute(QStringLiteral("href"));
        link.text = anchor.innerHtml();
        link.hasClass = !anchor.attribute(QStringLiteral("class")).isEmpty();
        links.insert(plainTextLength(html.left(start)), link);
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
