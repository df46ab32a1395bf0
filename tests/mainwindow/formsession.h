#pragma once

// A signed-in account for the tests of the main form: the main window's two
// requests, the shared lists filled from JSON and a user of its own, whose
// cache file no other test uses.

#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/user.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace FormSession {

// The window's two requests, which outlive every form.
inline AppInitAPI &appInitApi()
{
    static AppInitAPI api;
    return api;
}

inline NewEventAPI &newEventApi()
{
    static NewEventAPI api;
    return api;
}

inline QJsonArray jsonArray(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).array();
}

// Fills the shared companies, projects and tasks (none current) and signs in
// Ada (user 101, owner, of company 11) under a new e-mail address, which is
// returned.
inline QString freshAccount(const QByteArray &companies, const QByteArray &projects,
                            const QByteArray &tasks = "[]")
{
    Globals &globals = Globals::instance();
    globals.companies()->setFromJsonArray(jsonArray(companies));
    globals.companies()->setCurrentId(-1);
    globals.projects()->setFromJsonArray(jsonArray(projects));
    globals.projects()->setCurrentId(-1);
    globals.tickets()->setFromJsonArray(jsonArray(tasks));
    const QString email
        = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@example.test");
    globals.options()->currentUser().fromJson(QJsonObject {{"id", 101},
                                                           {"id_company", 11},
                                                           {"name", "Ada Example"},
                                                           {"email", email},
                                                           {"role", "owner"}});
    QSettings().setValue(QStringLiteral("Authentication/last_email"), email);
    return email;
}

// Waits until no request object below owner is busy (and the service has
// recorded what they sent).
inline bool waitForRequests(const QObject *owner, int timeoutMs = 15000)
{
    QTest::qWait(50);
    const bool idle = QTest::qWaitFor(
        [owner] {
            if (!owner)
                return true;
            for (const BaseAPI *api : owner->findChildren<BaseAPI *>())
                if (api->isBusy())
                    return false;
            return true;
        },
        timeoutMs);
    QTest::qWait(50);
    return idle;
}

} // namespace FormSession
