// The linkifier over comment text, as the comments model calls it on every
// comment it shows, with leak reports on: memory a call takes must come
// back (a comments page open all day must not grow). Read as the comment
// reader parses it:
// - the linked text shows all the text of the input, in its order:
//   addresses gain an anchor and lose nothing (a scheme written right before
//   an anchor moves into that anchor's address). The library reads broken
//   markup otherwise than the reader's parser, so text that the parser takes
//   for part of a tag may show after linking;
// - every anchor it adds that can open (one the whitelist keeps) opens the
//   address it shows (the text itself, the text with "http://" for a bare
//   IPv4 address, or with the scheme written right before it; at least the
//   site it shows);
// - the anchors of the input that can open keep their addresses.
//
// Input: the comment text, as UTF-8.

#include "fuzzapp.h"
#include "fuzzhtml.h"
#include "fuzzlog.h"

#include "comments/linkifier.h"
#include "platform/html/htmldocument.h"
#include "platform/html/safehtml.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using html::HtmlDocument;
using html::HtmlNode;

namespace {

using FuzzLog::fail;

QString withoutSchemes(QString text)
{
    static const QRegularExpression scheme(QStringLiteral("https?:"));
    return text.remove(scheme);
}

// Whether every character of part is in whole, in the same order.
bool isInOrder(const QString &part, const QString &whole)
{
    int at = 0;
    for (const QChar c : part) {
        at = whole.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The anchors as address and shown text, all of them or only those that
// can open (the whitelist keeps them).
QStringList anchorKeys(const QVector<HtmlNode> &anchors, bool openable)
{
    QStringList out;
    for (const HtmlNode &anchor : anchors) {
        if (!anchor.hasAttribute(QStringLiteral("href")))
            continue;
        const QString href = anchor.attribute(QStringLiteral("href"));
        if (!openable || html::isSafeLink(href))
            out << href + QChar(0) + FuzzHtml::textOf(anchor);
    }
    return out;
}

} // namespace

// The script engine keeps its objects in memory it maps itself, which the
// leak checker does not scan: what only those objects point to reads as
// leaked while the engine lives. The texts of the calls, ours among them,
// are given back by the collection after each input; what the engine's own
// library allocates for the module it keeps (its strings, functions and
// lookups) is freed with the engine, and those allocations are left out of
// the reports, which needs full allocation stacks (the fast unwinder stops
// inside Qt). Everything else is checked.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt5Qml.so\n";
}

extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0:malloc_context_size=64";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString linked = linkifyText(text);
    // As the comments model does after each rebuild of its rows.
    sharedLinkifier().collectGarbage();
    const HtmlDocument before = HtmlDocument::parse(text);
    const HtmlDocument after = HtmlDocument::parse(linked);
    if (!before.isValid() || !after.isValid())
        return 0;
    // A scheme written right before an anchor moves into its address. A
    // reference without its ";" ("&lt" before an address) is decoded by the
    // parser but is text to the library, which may link from inside it:
    // such inputs are left out of this check.
    static const QRegularExpression unended(QStringLiteral("&#?[A-Za-z0-9]+(?![A-Za-z0-9;])"));
    if (!text.contains(unended)
        && !isInOrder(withoutSchemes(FuzzHtml::textOf(before.root())),
                      withoutSchemes(FuzzHtml::textOf(after.root()))))
        fail("shown text lost", text + QStringLiteral(" -> ") + linked);
    const QVector<HtmlNode> was = before.root().elementsByTag(QStringLiteral("a"));
    QStringList written = anchorKeys(was, false);
    QStringList kept = anchorKeys(was, true);
    static const QRegularExpression scheme(QStringLiteral("^https?:"));
    for (const HtmlNode &anchor : after.root().elementsByTag(QStringLiteral("a"))) {
        const QString href = anchor.attribute(QStringLiteral("href"));
        const QString unmoved = QString(href).remove(scheme);
        const QString shown = FuzzHtml::textOf(anchor);
        const QString key = href + QChar(0) + shown;
        const QString unmovedKey = unmoved + QChar(0) + shown;
        if (written.removeOne(key) || written.removeOne(unmovedKey)) {
            if (!kept.removeOne(key))
                kept.removeOne(unmovedKey);
            continue;
        }
        if (!html::isSafeLink(href))
            continue; // the whitelist drops it: it opens nothing
        // The text shows references decoded where the address keeps some
        // (a "&gt" without ";" reads as ">" in text only): the same site. A
        // web address with other than two slashes after its scheme
        // ("https:t.test/", "HTTPS:/t.test/") names its host all the same,
        // as a browser reads it.
        static const QRegularExpression slashes(QStringLiteral("^(https?:)[/\\\\]*"),
                                                QRegularExpression::CaseInsensitiveOption);
        const auto hostOf = [](QString url) {
            return QUrl(url.replace(slashes, QStringLiteral("\\1//"))).host();
        };
        const QString host = hostOf(href);
        const bool sameSite = !host.isEmpty()
            && (host == hostOf(shown) || host == hostOf(QStringLiteral("http://") + shown));
        if (href != shown && href != QStringLiteral("http://") + shown && unmoved != shown
            && !sameSite)
            fail("added link opens another address", shown + QStringLiteral(" -> ") + href);
    }
    if (!kept.isEmpty())
        fail("address of a written link lost",
             kept.join(QLatin1Char(' ')).replace(QChar(0), QLatin1Char(' ')));
    return 0;
}
