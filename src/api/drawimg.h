#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

// One screenshot or video the user keeps on the service ("draw screen").
struct DrawImg
{
    QString id; // the service id in decimal
    QString url; // address of the uploaded file
    QDateTime created; // local time

    // A "dta_create" text of the service (UTC, "yyyy-MM-dd HH:mm:ss") in
    // local time; invalid when it is no such text.
    static QDateTime createdFromJson(const QJsonValue &value);
    // "url" of "file" of "info" of an entry or a share reply.
    static QString urlFromJson(const QJsonObject &object);
};

Q_DECLARE_METATYPE(DrawImg)
