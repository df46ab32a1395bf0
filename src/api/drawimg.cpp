#include "drawimg.h"

#include <QJsonObject>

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

// "yyyy-MM-dd hh:mm:ss" (or with a dot between date and time) read by
// hand: the general parser took most of a list's parse, 500 entries on the
// window's thread. Null for any other shape or an impossible value.
QDateTime fixedShapeUtc(const QString &text)
{
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-')
        || (text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('.'))
        || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return {};
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime DrawImg::createdFromJson(const QJsonValue &value)
{
    QString text = value.toString();
    const QDateTime fixed = fixedShapeUtc(text);
    if (fixed.isValid())
        return fixed.toLocalTime();
    text.replace(QLatin1Char(' '), QLatin1Char('.'));
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd.hh:mm:ss"));
    time.setTimeSpec(Qt::UTC);
    return time.toLocalTime();
}

QString DrawImg::urlFromJson(const QJsonObject &object)
{
    return object.value(QStringLiteral("info"))
        .toObject()
        .value(QStringLiteral("file"))
        .toObject()
        .value(QStringLiteral("url"))
        .toString();
}
