#include "servicetime.h"

#include <algorithm>
#include <iterator>

namespace {

// The digits at [at, at + count) of text, or -1.
int digitsAt(const QString &text, int at, int count)
{
    int number = 0;
    for (int i = at; i < at + count; ++i) {
        const ushort c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

QDateTime readServiceUtcTime(const QString &text, QLatin1String separators)
{
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return {};
    const QChar between = text.at(10);
    if (std::none_of(separators.begin(), separators.end(),
                     [between](char c) { return between == QLatin1Char(c); }))
        return {};
    const int fields[] = {digitsAt(text, 0, 4),  digitsAt(text, 5, 2),  digitsAt(text, 8, 2),
                          digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    // A year that is not four digits would read as -1, a valid year (1 BC).
    if (std::any_of(std::begin(fields), std::end(fields), [](int field) { return field < 0; }))
        return {};
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
