// The clean-up of a draft into comment HTML on send: ours (the document
// read through the HTML parser) against the pattern rewrite it replaced
// (four patterns over the exported HTML, QRegularExpression), on drafts
// with long runs of blanks and blank lines. "clean" is 1 when the result
// has no empty line left at the start or the end of the body.

#include "comments/commenthtmlexport.h"
#include "comments/commenttextedit.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QString draft(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Hello\nworld");
    case 1:
        return QString(20, QLatin1Char(' ')) + QStringLiteral("\nHello\n") + QString(20, ' ');
    case 2:
        return QString(1000, QLatin1Char(' ')) + QStringLiteral("\nHello\n") + QString(1000, ' ');
    default:
        return QStringLiteral("Hello") + QString(1000, QLatin1Char('\n'));
    }
}

const char *draftName(int kind)
{
    static const char *names[] = {"two lines", "20 blanks", "1000 blanks", "1000 blank lines"};
    return names[kind];
}

// The reference: leading and trailing empty paragraphs removed by the four
// patterns, then paragraphs unwrapped and lines turned into divs.
QString patternCleanUp(QString html)
{
    static const QRegularExpression a(
        QStringLiteral("(<body[^<>]+>)\\s*(<p[^<>]+>)\\s*(\\s+|(<br \\/>)+)+\\s*(<\\/p>)?\\s*"));
    static const QRegularExpression b(QStringLiteral("<\\/p>"));
    static const QRegularExpression c(
        QStringLiteral("\\s*(<p[^<>]+>)?\\s*(\\s+|(<br\\s*\\/>)+)+\\s*<\\/p>\\s*<\\/body>"));
    static const QRegularExpression d(QStringLiteral("<p[^<>]+>"));
    static const QRegularExpression paragraph(QStringLiteral("<p[^<>]+>(.*?)<\\/p>"));
    static const QRegularExpression bodyBreaks(QStringLiteral("(<body[^>]*>)[\\r\\n]+"));
    static const QRegularExpression body(
        QStringLiteral("(<body[^>]*>)((.|[\\s])*)(?<bodyEnd><\\/body>)"));
    for (QRegularExpressionMatch m = a.match(html); m.hasMatch(); m = a.match(html)) {
        const QString found = m.captured(0);
        html.replace(found,
                     b.match(found).hasMatch() ? m.captured(1) : m.captured(1) + m.captured(2));
    }
    for (QRegularExpressionMatch m = c.match(html); m.hasMatch(); m = c.match(html)) {
        const QString found = m.captured(0);
        html.replace(found,
                     d.match(found).hasMatch() ? QStringLiteral("</body>")
                                               : QStringLiteral("</p></body>"));
    }
    html.replace(paragraph, QStringLiteral("\\1"));
    html.replace(bodyBreaks, QStringLiteral("\\1"));
    const QRegularExpressionMatch m = body.match(html);
    if (m.hasMatch()) {
        QString joined;
        for (const QString &line : m.captured(2).split(QLatin1Char('\n')))
            joined += wrapHtmlLine(line);
        html.replace(m.capturedStart(0), m.capturedLength(0),
                     m.captured(1) + joined + m.captured(QStringLiteral("bodyEnd")));
    }
    return html;
}

// No empty div or blank run at either end of the body.
bool clean(const QString &html)
{
    const int open = html.indexOf(QLatin1String("<body"));
    const int start = html.indexOf(QLatin1Char('>'), open) + 1;
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    const QString body = html.mid(start, end - start);
    return body.startsWith(QLatin1String("<div>Hello")) && body.endsWith(QLatin1String("</div>"))
        && !body.endsWith(QLatin1String("<div><br /></div>"))
        && !body.contains(QLatin1String("<p"));
}

void ours(benchmark::State &state)
{
    CommentTextEdit input;
    input.setPlainText(draft(int(state.range(0))));
    QString html;
    for (auto _ : state) {
        html = input.toCommentHtml();
        benchmark::DoNotOptimize(html);
    }
    state.SetLabel(draftName(int(state.range(0))));
    state.counters["clean"] = clean(html) ? 1 : 0;
}

void patterns(benchmark::State &state)
{
    CommentTextEdit input;
    input.setPlainText(draft(int(state.range(0))));
    QString html;
    for (auto _ : state) {
        html = patternCleanUp(input.toHtml());
        benchmark::DoNotOptimize(html);
    }
    state.SetLabel(draftName(int(state.range(0))));
    state.counters["clean"] = clean(html) ? 1 : 0;
}

} // namespace

BENCHMARK(ours)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(patterns)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    buildUiMetrics(100);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
