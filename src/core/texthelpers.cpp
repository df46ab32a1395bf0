#include "texthelpers.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr auto kWordOptions
    = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &nonWordRuns()
{
    static const QRegularExpression re(QStringLiteral("\\W+"), kWordOptions);
    return re;
}

const QRegularExpression &wordBoundary()
{
    static const QRegularExpression re(QStringLiteral("\\b"), kWordOptions);
    return re;
}

QString alternation(const QStringList &words)
{
    QStringList escaped;
    escaped.reserve(words.size());
    for (const QString &w : words)
        escaped << QRegularExpression::escape(w);
    return escaped.join(QLatin1Char('|'));
}

// The part of text the excerpt keeps: maxLength characters around the first
// place where the search words occur (two of them at most seven words apart
// when there are several).
QString excerpt(const QString &text, const QStringList &words, int maxLength)
{
    const QString alt = alternation(words);
    const QString pattern = words.size() == 1
        ? QStringLiteral("\\b(%1)\\b").arg(alt)
        : QStringLiteral("\\b(%1)(?:\\W+\\w+){0,7}\\W+(%1)\\b").arg(alt);
    const QRegularExpressionMatch m = QRegularExpression(pattern, kWordOptions).match(text);
    const int s = m.hasMatch() ? m.capturedStart() : -1;
    const int e = m.hasMatch() ? m.capturedEnd() : -1;

    int start = qMax(0, (s + e) / 2 - maxLength / 2 - 1);
    if (start + maxLength > text.size())
        start = text.size() - maxLength;
    if (start != 0) {
        const QRegularExpressionMatch b = wordBoundary().match(text, start);
        if (b.hasMatch())
            start = b.capturedStart();
    }
    return text.mid(start, maxLength);
}

} // namespace

QString elideText(const QString &text, int width, const QFontMetrics &metrics)
{
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100), 0, text);
    if (width < bounds.width())
        return metrics.elidedText(text, Qt::ElideRight, width);
    return text;
}

QString formatSeconds(int seconds)
{
    if (seconds < 0)
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString formatShortDate(const QDateTime &dateTime)
{
    QString format = QStringLiteral("d MMM");
    if (dateTime.date().year() != QDate::currentDate().year())
        format += QStringLiteral(" yyyy");
    return QLocale(QLocale::C).toString(dateTime.date(), format);
}

QString capitalizeFirst(const QString &text)
{
    QString out = text;
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

QString toIsoString(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString highlightSearchWords(const QString &text, const QString &search, const QColor &color,
                             int maxLength)
{
    const QStringList words = search.split(nonWordRuns(), Qt::SkipEmptyParts);
    QString result = text;
    if (maxLength > 0 && maxLength < text.size() && !words.isEmpty())
        result = excerpt(text, words, maxLength);
    else if (maxLength > 0 && maxLength < text.size())
        result = text.left(maxLength);
    if (words.isEmpty())
        return result.toHtmlEscaped();

    // One pass over the plain text: matches are wrapped, the rest is escaped,
    // so neither the title nor the inserted markup can be matched again.
    const QRegularExpression re(QStringLiteral("\\b(%1)\\b").arg(alternation(words)), kWordOptions);
    const QString open
        = QStringLiteral("<span style=\"background-color: %1\">").arg(color.name(QColor::HexArgb));
    QString html;
    html.reserve(result.size() + 64);
    int last = 0;
    for (auto it = re.globalMatch(result); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += result.mid(last, m.capturedStart() - last).toHtmlEscaped();
        html += open + m.captured(1).toHtmlEscaped() + QStringLiteral("</span>");
        last = m.capturedEnd();
    }
    html += result.mid(last).toHtmlEscaped();
    return html;
}

namespace {

bool isBidiControl(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString withoutBidiControls(const QString &text)
{
    const auto found = std::find_if(text.cbegin(), text.cend(), isBidiControl);
    if (found == text.cend())
        return text;
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (!isBidiControl(c))
            clean.append(c);
    }
    return clean;
}

QString isolatedName(const QString &name)
{
    if (name.isEmpty())
        return name;
    return QChar(0x2068) + withoutBidiControls(name) + QChar(0x2069);
}
