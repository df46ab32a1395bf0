#include "drawimg.h"

#include "api/servicetime.h"

#include <QJsonObject>

QDateTime DrawImg::createdFromJson(const QJsonValue &value)
{
    QString text = value.toString();
    // The general parser below took most of a list's parse.
    const QDateTime fixed = readServiceUtcTime(text, QLatin1String(" ."));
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
