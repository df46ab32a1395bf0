#include "ticketcardtext.h"

#include "core/texthelpers.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QColor kHighlight(0xfe, 0xff, 0xb2);

QString joinedHtml(const QStringList &pieces)
{
    return pieces.join(QLatin1Char('\n') + QString(26, QLatin1Char(' ')));
}

bool isPlainSearch(const QString &search)
{
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
    return number.match(search).hasMatch() || search.simplified().isEmpty();
}

} // namespace

QString TicketCardText::withSearchHighlight(const QString &text, const QString &search, int budget)
{
    if (search.isEmpty())
        return text.toHtmlEscaped();
    return highlightSearchWords(text, search, kHighlight, budget);
}

QString TicketCardText::lineHeightHtml(const QString &text)
{
    return joinedHtml(
        {QStringLiteral("<html><head/><body>"),
         QStringLiteral("<p style=\"line-height:%1\"><span>").arg(QString::number(1.1, 'g')), text,
         QStringLiteral("</span></p>"), QStringLiteral("</body></html>")});
}

QString TicketCardText::formatDescription(const QString &text, const QString &search, int budget)
{
    QString s = text.trimmed();
    if (isPlainSearch(search)) {
        s = s.toHtmlEscaped();
        s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        s.replace(QLatin1Char('\r'), QLatin1String("<br>"));
        int at = 0;
        for (int found = 0; found < 4 && at >= 0; ++found) {
            at = s.indexOf(QLatin1String("<br>"), at + 1);
            if (found == 3 && at >= 0)
                s.truncate(at);
        }
    } else {
        // The highlighter escapes the text itself.
        s = withSearchHighlight(s.simplified(), search, budget);
    }
    return lineHeightHtml(s);
}
