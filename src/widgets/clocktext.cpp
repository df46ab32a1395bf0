#include "widgets/clocktext.h"

#include <QFont>
#include <QFontMetricsF>

QString ClockText::pattern(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    }
    return result;
}

bool ClockText::digitsShareOneWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    bool same = true;
    for (char digit = '1'; digit <= '9' && same; ++digit)
        same = metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
    return same;
}

bool ClockText::DigitsMemo::shareOneWidth(const QFont &font)
{
    if (!m_known || !(m_font == font)) {
        m_font = font;
        m_share = digitsShareOneWidth(font);
        m_known = true;
    }
    return m_share;
}
