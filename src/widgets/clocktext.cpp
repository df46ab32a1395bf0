#include "widgets/clocktext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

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
    static QHash<QString, bool> known;
    const QString key = font.key();
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    bool same = true;
    for (char digit = '1'; digit <= '9' && same; ++digit)
        same = metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
    known.insert(key, same);
    return same;
}
