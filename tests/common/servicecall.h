#pragma once

#include "api/baseapi.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSignalSpy>
#include <QStringList>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <functional>

// Helpers of the tests that run request classes against the fake service.
namespace servicecall {

// The token of the fake service's seeded user.
inline const QString kSeedToken = QStringLiteral("seed-token-7f3a9c2e");

// Opens a session, points the program at it and signs in with the seeded
// token and company.
inline bool open(FakeService &service)
{
    if (!service.open() || !Service::setApiBaseUrl(service.baseUrl()))
        return false;
    Options *options = Globals::instance().options();
    options->accessToken() = kSeedToken;
    options->setCompanyId(QStringLiteral("acme-uid"));
    return true;
}

// The outcome of the calls of one request object.
struct Outcome
{
    explicit Outcome(BaseAPI *api)
        : finished(api, &BaseAPI::finished)
        , error(api, &BaseAPI::error)
        , auth(api, &BaseAPI::authenticationError)
    { }
    int ends() const { return finished.count() + error.count() + auth.count(); }
    // Waits until count calls have ended.
    bool wait(int count = 1, int ms = 10000)
    {
        return QTest::qWaitFor([this, count] { return ends() >= count; }, ms);
    }
    QSignalSpy finished, error, auth;
};

// Starts one call of a request object made with parent: creates the object,
// connects what it needs and enqueues the call.
using Start = std::function<BaseAPI *(QObject *parent)>;

// The last request the service recorded, or an empty object.
inline QJsonObject lastRequest(FakeService &service)
{
    const QJsonArray requests = service.requests();
    return requests.isEmpty() ? QJsonObject() : requests.last().toObject();
}

// The query of a recorded request as decoded (key, value) pairs, in order.
inline QList<QPair<QString, QString>> queryItems(const QJsonObject &request)
{
    return QUrlQuery(request.value(QStringLiteral("query")).toString())
        .queryItems(QUrl::FullyDecoded);
}

inline QStringList queryKeys(const QJsonObject &request)
{
    QStringList keys;
    for (const auto &item : queryItems(request))
        keys.append(item.first);
    return keys;
}

// An https address on this computer where nothing listens (a port that was
// free a moment ago): every call to it is refused.
inline QString unreachableUrl()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    return QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort());
}

// How a recorded request differs from the method, path, query and JSON body
// expected (a null body: none, and no content type); empty when it does not.
// A body goes out as an indented JSON document.
inline QString sentMismatch(const QJsonObject &request, const QString &method, const QString &path,
                            const QString &query, const QByteArray &body)
{
    const auto text = [&request](const char *key) {
        return request.value(QLatin1String(key)).toString();
    };
    if (text("method") != method || text("path") != path || text("query") != query)
        return QStringLiteral("sent %1 %2?%3").arg(text("method"), text("path"), text("query"));
    const QByteArray contentType = FakeService::header(request, "Content-Type");
    const QString sent = text("body");
    if (body.isNull()) {
        if (!contentType.isNull() || !sent.isEmpty())
            return QStringLiteral("a body where none belongs: ") + sent;
        return {};
    }
    if (contentType != "application/json")
        return QStringLiteral("content type ") + QString::fromLatin1(contentType);
    if (QJsonDocument::fromJson(sent.toUtf8()) != QJsonDocument::fromJson(body))
        return QStringLiteral("body ") + sent;
    if (body != "{}" && !sent.contains(QLatin1String("\n    \"")))
        return QStringLiteral("not indented: ") + sent;
    return {};
}

inline QJsonObject jsonBody(const QJsonObject &request)
{
    return QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8())
        .object();
}

// A scripted reply for the next request to path.
inline QJsonObject reply(const QString &path, int status, const QJsonValue &json)
{
    return {{"path", path}, {"status", status}, {"json", json}};
}

// A scripted reply whose body is not JSON.
inline QJsonObject htmlReply(const QString &path, int status)
{
    return {{"path", path}, {"status", status}, {"body", "<html><body>busy</body></html>"}};
}

// The multipart uploads the service stored, oldest first: each the list of
// its parts (name, filename, headers, dataBase64).
inline QJsonArray storedUploads(FakeService &service)
{
    return service.data()
        .value(QStringLiteral("stored"))
        .toObject()
        .value(QStringLiteral("uploads"))
        .toArray();
}

inline QJsonArray lastUpload(FakeService &service)
{
    const QJsonArray all = storedUploads(service);
    return all.isEmpty() ? QJsonArray() : all.last().toArray();
}

inline QJsonObject part(const QJsonArray &parts, const QString &name)
{
    for (const QJsonValue &value : parts)
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return value.toObject();
    return {};
}

inline QByteArray partData(const QJsonObject &part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("dataBase64")).toString().toLatin1());
}

// The gallery entry with that id in the session's data; empty when none.
inline QJsonObject drawScreen(FakeService &service, int id)
{
    for (const QJsonValue &value : service.data().value(QStringLiteral("drawScreens")).toArray())
        if (value.toObject().value(QStringLiteral("id")).toInt() == id)
            return value.toObject();
    return {};
}

} // namespace servicecall

Q_DECLARE_METATYPE(servicecall::Start)
