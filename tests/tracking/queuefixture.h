#pragma once

#include "fakeservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariant>

class ActionQueue;
class Timer;

// What the action queue's tests share: the signed-in user's cache file, a
// fresh session of the fake service per test, a way to go offline, and the
// rows of the table "actions".
namespace QueueFixture {

const QString kUser = QStringLiteral("ada@example.test");
const QDateTime kBase = QDateTime(QDate(2024, 5, 7), QTime(8, 15, 0), Qt::UTC);

struct Row
{
    qint64 id;
    qint64 startId;
    int timerId;
    int type;
};

// Application identity, the access token, the user's database.
void setUpProcess();
// A new session (timer ids from 812) and its base as the API address.
bool useNewSession(FakeService &service);
// An API address on which nothing listens (connection refused).
void goOffline();
void goOnline(const FakeService &service);

QList<Row> rows();
int rowCount();
// Empties the table and forgets the running timer a test left.
void clearTable();
// Stores a row as another program version might have left it.
void insertRaw(qint64 startId, int timerId, int type, const QVariant &data);

// The accepted timer actions in the order the service took them.
QJsonArray timerLog(FakeService &service);
// "action:id_timer" of each entry, e.g. "start:812".
QStringList logSummary(FakeService &service);
// How many requests of that method and path the service got.
int requestCount(FakeService &service, const QString &method, const QString &path);

// A timer as the engine starts one: its start at kBase + seconds.
void fillTimer(Timer &timer, int startSeconds, int project = 201, int issue = 301,
               const QString &note = QString());
void minute(ActionQueue &queue, int seconds, int keystrokes = 10);
// Waits for the queue to report an empty table.
bool drain(ActionQueue &queue, int timeoutMs = 15000);

} // namespace QueueFixture
