#include "drawimg.h"

#include <QJsonObject>

QDateTime DrawImg::createdFromJson(const QJsonValue &value)
{
    QString text = value.toString();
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
