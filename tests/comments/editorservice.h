#pragma once

// The comment editor's tests against the fake service: a session, the
// signed-in owner, the realtime client connected, and the hub's tasks and
// project users set from one table.

#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace EditorService {

// Opens a session, signs in as user 101 (an owner) and connects the
// realtime client; the socket is left registered in the hub.
inline bool start(FakeService &service, QObject *owner, SocketIO **socketOut)
{
    if (!service.open())
        return false;
    const QString socketUrl = service.openSocketServer(20000, 20000);
    if (socketUrl.isEmpty() || !Service::setSocketBaseUrl(socketUrl)
        || !Service::setApiBaseUrl(service.baseUrl()))
        return false;
    Options &options = *Globals::instance().options();
    options.accessToken() = QStringLiteral("seed-token-7f3a9c2e");
    options.setCompanyId(QStringLiteral("acme-uid"));
    options.currentUser().fromJson({{"id", 101},
                                    {"name", QStringLiteral("Ada Example")},
                                    {"role", "owner"},
                                    {"avatar_url", ""}});
    auto *socket = new SocketIO(owner);
    QSignalSpy connected(socket, &SocketIO::socketConnected);
    socket->connect();
    if (!connected.wait(10000))
        return false;
    Globals::instance().setSocketIO(socket);
    *socketOut = socket;
    return true;
}

// A task of project 201 as the service and the hub both keep it.
inline QJsonObject task(int id, const QJsonObject &fields = QJsonObject())
{
    QJsonObject task {{"id", id},
                      {"id_project", 201},
                      {"number", id - 300},
                      {"name", QStringLiteral("Task %1").arg(id)},
                      {"status", "open"},
                      {"id_assigned_user", 0},
                      {"dta_due_on", QJsonValue()},
                      {"is_block_due_on", false},
                      {"watchersExclude", QJsonArray()},
                      {"priority_weight", 21}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        task.insert(it.key(), it.value());
    return task;
}

inline QJsonObject user(int id, const QString &name)
{
    return {{"id", id},
            {"id_company", 11},
            {"name", name},
            {"role", "member"},
            {"avatar_url", ""},
            {"is_active", true},
            {"is_online", 0},
            {"is_timer_online", 0},
            {"timezone_offset", 60},
            {"dta_activity", "2024-03-05 14:07:09"}};
}

// The picture of user 103, the one user with an avatar.
inline const QString kAvatarUrl = QStringLiteral("https://files.tavo.test/avatars/103.png");

// The five users of project 201.
inline QJsonArray projectUsers()
{
    QJsonObject withAvatar = user(103, QStringLiteral("Cleo Third"));
    withAvatar.insert("avatar_url", kAvatarUrl);
    return {user(101, QStringLiteral("Ada Example")), user(102, QStringLiteral("Bob Sample")),
            withAvatar, user(104, QStringLiteral("Dan Fourth")),
            user(105, QStringLiteral("Eve Fifth"))};
}

// The same tasks in the service and in the hub, and the project's users.
inline bool setTasks(FakeService &service, const QJsonArray &tasks)
{
    QJsonObject byProject {{"201", QJsonArray {101, 102, 103, 104, 105}}};
    if (!service.patchData(
            {{"tasks", tasks}, {"users", projectUsers()}, {"projectUsers", byProject}}))
        return false;
    Globals::instance().tickets()->setFromJsonArray(tasks);
    return true;
}

// The recorded requests below a path ("/issues/assign"), oldest first.
inline QJsonArray requestsTo(FakeService &service, const QString &path)
{
    QJsonArray found;
    for (const QJsonValue &value : service.requests()) {
        if (value.toObject().value("path").toString().endsWith(path))
            found.append(value);
    }
    return found;
}

inline QJsonObject bodyOf(const QJsonValue &request)
{
    return QJsonDocument::fromJson(request.toObject().value("body").toString().toUtf8()).object();
}

inline QString queryOf(const QJsonValue &request)
{
    return request.toObject().value("query").toString();
}

} // namespace EditorService
