#include "queuefixture.h"

#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/scrambler.h"
#include "entities/cachestorage.h"
#include "tracking/actionqueue.h"
#include "tracking/activityminute.h"
#include "tracking/timer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>

namespace QueueFixture {

void setUpProcess()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    Globals::instance().options()->accessToken() = QStringLiteral("seed-token-7f3a9c2e");
    CacheStorage::instance().initDb(kUser);
}

bool useNewSession(FakeService &service)
{
    if (!service.open())
        return false;
    goOnline(service);
    return true;
}

void goOffline()
{
    static quint16 port = [] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }();
    Service::setApiBaseUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
}

void goOnline(const FakeService &service)
{
    Service::setApiBaseUrl(service.baseUrl());
}

QList<Row> rows()
{
    QList<Row> result;
    QSqlQuery query(CacheStorage::instance().database());
    query.exec(QStringLiteral("SELECT id, id_start_action, id_timer, type FROM actions"
                              " ORDER BY id"));
    while (query.next())
        result.append({query.value(0).toLongLong(), query.value(1).toLongLong(),
                       query.value(2).toInt(), query.value(3).toInt()});
    return result;
}

int rowCount()
{
    return rows().size();
}

void clearTable()
{
    QSqlQuery query(CacheStorage::instance().database());
    query.exec(QStringLiteral("DELETE FROM actions"));
    query.exec(QStringLiteral("DELETE FROM running_timer"));
}

void insertRaw(qint64 startId, int timerId, int type, const QVariant &data)
{
    QSqlQuery query(CacheStorage::instance().database());
    query.prepare(QStringLiteral("INSERT INTO actions (id_start_action, id_timer, type, data)"
                                 " VALUES (?, ?, ?, ?)"));
    query.addBindValue(startId);
    query.addBindValue(timerId);
    query.addBindValue(type);
    query.addBindValue(data.isValid()
                           ? encodeCacheVariant(data, StoreSeed::ActionQueue).toByteArray()
                           : QByteArray("damaged"));
    query.exec();
}

QJsonArray timerLog(FakeService &service)
{
    return service.data()
        .value(QStringLiteral("stored"))
        .toObject()
        .value(QStringLiteral("timerLog"))
        .toArray();
}

QStringList logSummary(FakeService &service)
{
    QStringList summary;
    for (const QJsonValue &entry : timerLog(service)) {
        const QJsonObject object = entry.toObject();
        summary << QStringLiteral("%1:%2").arg(object.value(QStringLiteral("action")).toString(),
                                               QString::number(object.value("id_timer").toInt()));
    }
    return summary;
}

int requestCount(FakeService &service, const QString &method, const QString &path)
{
    int count = 0;
    for (const QJsonValue &request : service.requests()) {
        const QJsonObject object = request.toObject();
        if (object.value("method").toString() == method && object.value("path").toString() == path)
            ++count;
    }
    return count;
}

void fillTimer(Timer &timer, int startSeconds, int project, int issue, const QString &note)
{
    timer.clear();
    timer.setIdProject(project);
    timer.setIdIssue(issue);
    timer.setNote(note);
    timer.setDtaStart(kBase.addSecs(startSeconds));
}

void minute(ActionQueue &queue, int seconds, int keystrokes)
{
    queue.enqueueActivity({kBase.addSecs(seconds), 50, 40, keystrokes, 3, 900, 20, 30, 2});
}

bool drain(ActionQueue &queue, int timeoutMs)
{
    QSignalSpy empty(&queue, &ActionQueue::queueEmpty);
    if (!queue.isBusy())
        queue.checkNextActionInQueue();
    return empty.wait(timeoutMs) || !empty.isEmpty();
}

} // namespace QueueFixture
