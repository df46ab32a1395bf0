#include "safefilename.h"

namespace {

bool needsEncoding(QChar c, QChar previous, bool first)
{
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return true;
    switch (u) {
    case '/':
    case '\\':
    case '"':
    case '%':
        return true;
    case '.':
        return first || previous == QLatin1Char('.');
    default:
        return false;
    }
}

} // namespace

QString safeFileName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    QChar previous;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (needsEncoding(c, previous, i == 0)) {
            // Every character listed is ASCII: one byte.
            name += QLatin1Char('%')
                + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            name += c;
        }
        previous = c;
    }
    return name;
}
