// Comment HTML that other users wrote: the parser wrapper, the slices of
// written source and the whitelist that makes rows safe for rich text.
// Whatever comes in, the whitelist's output parsed again holds only allowed
// elements and attributes, links of allowed schemes and styles that the
// style filter keeps as they are; every slice is a piece of the input.
//
// Input: the comment text, as UTF-8.

#include "fuzzapp.h"
#include "fuzzlog.h"

#include "platform/html/htmldocument.h"
#include "platform/html/safehtml.h"

#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace html;

namespace {

using FuzzLog::fail;

const QSet<QString> &allowedTags()
{
    static const QSet<QString> tags {"html", "head", "body",       "div", "p",      "span",
                                     "br",   "hr",   "a",          "b",   "strong", "i",
                                     "em",   "u",    "s",          "sub", "sup",    "ul",
                                     "ol",   "li",   "blockquote", "pre", "code"};
    return tags;
}

void checkSafe(const QString &safe)
{
    const HtmlDocument again = HtmlDocument::parse(safe);
    QVector<HtmlNode> stack {again.root()};
    while (!stack.isEmpty()) {
        const HtmlNode node = stack.takeLast();
        if (node.isElement()) {
            const QString tag = node.tagName();
            if (!allowedTags().contains(tag))
                fail("element left in", tag);
            for (const char *name : {"src", "onclick", "onerror", "onload", "id", "target"}) {
                if (node.hasAttribute(QLatin1String(name)))
                    fail("attribute left in", QLatin1String(name));
            }
            if (node.hasAttribute("href") && (tag != "a" || !isSafeLink(node.attribute("href"))))
                fail("link left in", node.attribute("href"));
            if (tag == "a" && !node.hasAttribute("href"))
                fail("anchor without link", safe);
            const QString style = node.attribute("style");
            if (node.hasAttribute("style") && (style.isEmpty() || safeStyle(style) != style))
                fail("style left in", style);
            if (style.contains("url(", Qt::CaseInsensitive))
                fail("url in style", style);
        }
        stack += node.children();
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
    if (!document.isValid())
        return 0;
    const HtmlNode body = document.body();
    checkSafe(safeInnerHtml(body));
    const QVector<HtmlNode> blocks = body.childElements();
    for (const HtmlNode &block : blocks) {
        const QString outer = block.outerHtml();
        if (!text.contains(outer))
            fail("slice not in the input", outer);
        checkSafe(safeOuterHtml(block));
        for (const HtmlNode &marked : block.elementsByClass(QStringLiteral("bu-image-comment")))
            checkSafe(safeOuterHtml(marked));
    }
    return 0;
}
