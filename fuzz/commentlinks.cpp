// The link records of comment rows: the comment HTML of another user made
// into rows as the comments model makes them (the whitelist, one row per
// block), each row's links split for the row delegate. What a click on a
// link opens must be the address of the link the user sees there:
// - every record's address is the href of an anchor of the comment as
//   written;
// - where the delegate finds a record's text in the rendered row (the place
//   a click hits), every character of it renders as a link with that same
//   href. A record whose text is not found gets no place to click.
//
// Input: the comment text, as UTF-8.

#include "fuzzapp.h"
#include "fuzzlog.h"

#include "core/htmllinks.h"
#include "platform/html/htmldocument.h"
#include "platform/html/safehtml.h"
#include "platform/html/safetextdocument.h"

#include <QSet>
#include <QTextCursor>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace html;

namespace {

using FuzzLog::fail;

QSet<QString> writtenHrefs(const HtmlNode &top)
{
    QSet<QString> hrefs;
    for (const HtmlNode &anchor : top.elementsByTag(QStringLiteral("a"))) {
        if (anchor.hasAttribute(QStringLiteral("href")))
            hrefs.insert(anchor.attribute(QStringLiteral("href")).trimmed());
    }
    return hrefs;
}

// The href of the anchor that renders the character at position.
QString hrefAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    return format.isAnchor() ? format.anchorHref() : QString();
}

void checkRow(const QString &rowHtml, const QSet<QString> &written)
{
    const HtmlLinkPositions links = splitHtmlLinks(rowHtml);
    if (links.isEmpty())
        return;
    SafeTextDocument document;
    document.setHtml(rowHtml);
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const CachedText &link = it.value();
        if (link.url.isEmpty())
            continue; // no address: nothing opens
        if (!written.contains(link.url))
            fail("address not written in the comment", link.url + QStringLiteral(" in ") + rowHtml);
        const QTextCursor found = findLinkText(document, it.key(), link);
        if (found.isNull())
            continue;
        for (int p = found.selectionStart(); p < found.selectionEnd(); ++p) {
            const QString shown = hrefAt(document, p);
            if (shown != link.url)
                fail("click area over another link or text",
                     link.url + QStringLiteral(" shown as ") + shown + QStringLiteral(" in ")
                         + rowHtml);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const HtmlDocument document = HtmlDocument::parse(text);
    const HtmlNode body = document.body();
    if (body.isNull())
        return 0;
    const QSet<QString> written = writtenHrefs(document.root());
    bool blocks = false;
    for (const HtmlNode &block : body.childElements()) {
        if (block.tagName() != QLatin1String("div"))
            continue;
        blocks = true;
        checkRow(safeOuterHtml(block), written);
        QString captions;
        for (const HtmlNode &caption : block.elementsByClass(QStringLiteral("bu-image-comment")))
            captions += safeOuterHtml(caption);
        checkRow(captions, written);
    }
    if (!blocks)
        checkRow(safeInnerHtml(body), written);
    return 0;
}
