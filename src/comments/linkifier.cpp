#include "linkifier.h"

#include "comments/scriptfunction.h"
#include "core/globals.h"
#include "core/globals_tables.h"
#include "platform/html/htmldocument.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

Linkifier::Linkifier(QString modulePath)
    : m_modulePath(std::move(modulePath))
{ }

Linkifier::~Linkifier() = default;

bool Linkifier::load()
{
    if (m_loaded)
        return true;
    if (m_failed)
        return false;
    ++m_loadCount;
    QString error;
    m_function = loadScriptFunction(m_modulePath, QStringLiteral("linkify"), &error);
    if (!m_function) {
        qWarning().noquote() << "Linkifier::load:" << error;
        m_failed = true;
        return false;
    }
    m_loaded = true;
    qInfo().noquote() << "Linkifier::load: loaded" << m_modulePath;
    return true;
}

QString Linkifier::link(const QString &text)
{
    if (!load())
        return text;
    QString result;
    if (!m_function->call(text, &result)) {
        qWarning().noquote() << "Linkifier::link: the script call failed:" << result;
        return text;
    }
    return result;
}

void Linkifier::release()
{
    m_function.reset();
    m_loaded = false;
    m_failed = false;
}

void Linkifier::collectGarbage()
{
    if (m_function)
        m_function->collectGarbage();
}

Linkifier &sharedLinkifier()
{
    std::unique_ptr<Linkifier> &linkifier = Globals::instance().tables().linkifier;
    if (!linkifier) {
        linkifier = std::make_unique<Linkifier>(QStringLiteral(":/assets/scripts/autolinker.mjs"));
        qAddPostRoutine([] { sharedLinkifier().release(); });
    }
    return *linkifier;
}

namespace {

// The library drops everything after a NUL character: each piece between
// them is linked on its own.
QString linkPieces(const QString &text)
{
    QStringList pieces = text.split(QChar(0));
    for (QString &piece : pieces)
        piece = sharedLinkifier().link(piece);
    return pieces.join(QChar(0));
}

// Only an address with a scheme or an IPv4 address is linked; a run whose
// written source holds what reads as a tag (the parser's span of a text run
// can reach into broken markup) is left as written.
bool mayHoldAddress(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z/!?]"));
    return (text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('.')))
        && !text.contains(tag);
}

struct TextRun
{
    int start;
    int length;
};

// The written text of html that a reader sees as text outside anchors,
// scripts and styles (where the library links nothing), in source order.
QVector<TextRun> textRuns(const html::HtmlNode &root)
{
    QVector<TextRun> runs;
    QVector<html::HtmlNode> stack {root};
    while (!stack.isEmpty()) {
        const html::HtmlNode node = stack.takeLast();
        if (node.isText()) {
            const int start = node.sourceOffset();
            const int length = node.outerHtml().size();
            if (start >= 0 && length > 0)
                runs.append({start, length});
            continue;
        }
        const QString tag = node.tagName();
        if (tag == QLatin1String("a") || tag == QLatin1String("script")
            || tag == QLatin1String("style"))
            continue;
        stack += node.children();
    }
    std::sort(runs.begin(), runs.end(),
              [](const TextRun &a, const TextRun &b) { return a.start < b.start; });
    return runs;
}

} // namespace

int linkifiedLength(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text.size();
    int cut = 0;
    int anchors = 0;
    bool inTag = false;
    for (int i = 0; i <= limit; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<') && !inTag) {
            if (anchors == 0)
                cut = i;
            inTag = true;
            const QStringRef name = text.midRef(i + 1, 3);
            if (name.startsWith(QLatin1String("a "), Qt::CaseInsensitive)
                || name.startsWith(QLatin1String("a>"), Qt::CaseInsensitive))
                ++anchors;
            else if (name.startsWith(QLatin1String("/a"), Qt::CaseInsensitive) && anchors > 0)
                --anchors;
        } else if (c == QLatin1Char('>')) {
            inTag = false;
        } else if (!inTag && anchors == 0 && c.isSpace()) {
            cut = i;
        }
    }
    return cut;
}

QString linkifyText(const QString &text)
{
    static const QRegularExpression repair(QStringLiteral("(https?:)(<a href=\")"));
    static const QRegularExpression schemeAtEnd(QStringLiteral("(https?:)$"));
    static const QString anchorStart = QStringLiteral("<a href=\"");
    // The library reads markup its own way (a ">" in a quoted value ends
    // the tag for it): it gets only the runs of text the HTML parser reads,
    // so tags, attribute values and comments stay as written. The scheme
    // repair works on those runs too: in a run, and where a run ends with
    // the scheme right before an anchor's start tag.
    // Only the first `length` characters are searched (see linkifiedLength);
    // the rest is kept as it is, and only they are parsed: the cut is outside
    // every tag and anchor, so their runs are those of the whole text.
    const int length = linkifiedLength(text, MaxLinkifiedLength);
    const html::HtmlDocument document = html::HtmlDocument::parse(text.left(length));
    if (!document.isValid())
        return linkPieces(text.left(length)).replace(repair, QStringLiteral("\\2\\1"))
            + text.midRef(length);
    QString linked;
    int from = 0;
    for (const TextRun &run : textRuns(document.root())) {
        if (run.start >= length)
            break;
        if (run.start < from)
            continue;
        const int runLength = qMin(run.length, length - run.start);
        linked += text.midRef(from, run.start - from);
        QString piece = text.mid(run.start, runLength);
        if (mayHoldAddress(piece))
            piece = linkPieces(piece).replace(repair, QStringLiteral("\\2\\1"));
        from = run.start + runLength;
        const QRegularExpressionMatch scheme = schemeAtEnd.match(piece);
        if (scheme.hasMatch() && text.midRef(from).startsWith(anchorStart)) {
            piece.chop(scheme.capturedLength(1));
            piece += anchorStart + scheme.captured(1);
            from += anchorStart.size();
        }
        linked += piece;
    }
    linked += text.midRef(from);
    return linked;
}
