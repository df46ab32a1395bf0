#pragma once

// Shared by the tests of the comment media: what the fake service was asked
// for, and the attachments it seeds.

#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace MediaFixtures {

// How many GET requests of path (below the session) the service recorded.
inline int fetchesOf(FakeService &service, const QString &path)
{
    int count = 0;
    for (const QJsonValue &value : service.requests()) {
        const QJsonObject request = value.toObject();
        if (request.value("method").toString() == "GET" && request.value("path").toString() == path)
            ++count;
    }
    return count;
}

// The seeded comment attachment of that id, or an empty object.
inline QJsonObject seededFile(FakeService &service, int id)
{
    for (const QJsonValue &comment : service.data().value("comments").toArray()) {
        for (const QJsonValue &file : comment.toObject().value("comment_files").toArray()) {
            if (file.toObject().value("id").toInt() == id)
                return file.toObject();
        }
    }
    return QJsonObject();
}

} // namespace MediaFixtures
