// What the timer action requests put on the wire and read from the replies.

#include "api/enqueueapirequest.h"
#include "api/serviceconstants.h"
#include "core/globals.h"
#include "core/options.h"
#include "fakeservice.h"
#include "tracking/requests/activityinputapi.h"
#include "tracking/requests/screenshotcreateapi.h"
#include "tracking/requests/timerchangeapi.h"
#include "tracking/requests/timerchangeendapi.h"
#include "tracking/requests/timercreateapi.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

const QDateTime kStart(QDate(2024, 5, 7), QTime(8, 15, 0), Qt::UTC);

// Sends api once and waits for its outcome.
bool finish(BaseAPI *api)
{
    QSignalSpy finished(api, &BaseAPI::finished);
    QSignalSpy failed(api, &BaseAPI::error);
    return QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 10000)
        && !finished.isEmpty();
}

QJsonObject bodyOf(const QJsonObject &request)
{
    return QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
}

Screenshot shot(bool instant)
{
    Screenshot screenshot;
    screenshot.fromVariant(
        QVariantMap {{"dateTime", QDateTime(QDate(2024, 5, 7), QTime(14, 3, 9), Qt::UTC)},
                     {"screenshot", QByteArray("\xff\xd8\xff\xe0 jpeg bytes \r\n--", 20)},
                     {"mimetype", QStringLiteral("image/jpeg")},
                     {"isInstant", instant},
                     {"idOwner", 7}});
    return screenshot;
}

} // namespace

class TestTimerRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void createBodies_data();
    void createBodies();
    void changeBodies_data();
    void changeBodies();
    void changeEnd();
    void screenshotParts_data();
    void screenshotParts();
    void activityBody();
    void timerReplies_data();
    void timerReplies();
    void screenshotReplies_data();
    void screenshotReplies();

private:
    QJsonObject lastRequest() { return m_service.requests().last().toObject(); }
    // Timer 812 on the service.
    void createTimer();

    FakeService m_service;
};

void TestTimerRequests::initTestCase()
{
    Globals::instance().options()->accessToken() = QStringLiteral("seed-token-7f3a9c2e");
}

void TestTimerRequests::init()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
}

void TestTimerRequests::createTimer()
{
    TimerCreateAPI api;
    enqueueApiRequest<TimerCreateAPI, QDateTime, QDateTime, int, int, QString, bool>(
        &api, kStart, QDateTime(), 301, 201, QString(), false);
    QVERIFY(finish(&api));
    QCOMPARE(api.timer()->id(), 812);
}

void TestTimerRequests::createBodies_data()
{
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("issue");
    QTest::addColumn<int>("project");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("bug");
    QTest::addColumn<QJsonObject>("body");

    const QString start = "2024-05-07 08:15:00";
    QTest::newRow("task and project")
        << QDateTime() << 345 << 12 << QString() << false
        << QJsonObject {{"dta_start", start}, {"id_issue", 345}, {"id_project", 12}};
    // No "-1" ids, no empty note, never "is_bug": false.
    QTest::newRow("nothing but the start")
        << QDateTime() << -1 << -1 << QString() << false << QJsonObject {{"dta_start", start}};
    QTest::newRow("note and bug") << QDateTime() << -1 << 12 << "Fix it" << true
                                  << QJsonObject {{"dta_start", start},
                                                  {"id_project", 12},
                                                  {"note", "Fix it"},
                                                  {"is_bug", true}};
    QTest::newRow("with an end") << kStart.addSecs(3600) << -1 << 12 << QString() << false
                                 << QJsonObject {{"dta_start", start},
                                                 {"dta_end", "2024-05-07 09:15:00"},
                                                 {"id_project", 12}};
}

void TestTimerRequests::createBodies()
{
    QFETCH(QDateTime, end);
    QFETCH(int, issue);
    QFETCH(int, project);
    QFETCH(QString, note);
    QFETCH(bool, bug);
    QFETCH(QJsonObject, body);

    TimerCreateAPI api;
    enqueueApiRequest<TimerCreateAPI, QDateTime, QDateTime, int, int, QString, bool>(
        &api, kStart, end, issue, project, note, bug);
    QVERIFY(finish(&api));
    const QJsonObject request = lastRequest();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/timers"));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    QCOMPARE(bodyOf(request), body);
    // Indented, as the framework writes JSON by default.
    QVERIFY(request.value("body").toString().contains("\n    \"dta_start\""));
    QCOMPARE(api.timer()->id(), 812);
    QCOMPARE(api.timer()->dtaStart(), kStart);
}

void TestTimerRequests::changeBodies_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("note") << QVariant("New note") << QJsonObject {{"note", "New note"}};
    // The empty-note rule is the start's alone.
    QTest::newRow("empty note") << QVariant(QString("")) << QJsonObject {{"note", ""}};
    QTest::newRow("bug on") << QVariant(true) << QJsonObject {{"is_bug", true}};
    QTest::newRow("bug off") << QVariant(false) << QJsonObject {{"is_bug", false}};
}

void TestTimerRequests::changeBodies()
{
    QFETCH(QVariant, value);
    QFETCH(QJsonObject, body);
    createTimer();
    TimerChangeAPI api;
    // The last setter wins, with its one key.
    api.setBug(true, 1);
    if (value.type() == QVariant::Bool)
        api.setBug(value.toBool(), 812);
    else
        api.setNote(value.toString(), 812);
    api.enqueue();
    QVERIFY(finish(&api));
    const QJsonObject request = lastRequest();
    QCOMPARE(request.value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/timers/812"));
    QCOMPARE(bodyOf(request), body);
    QCOMPARE(api.timer()->id(), 812);
}

void TestTimerRequests::changeEnd()
{
    createTimer();
    TimerChangeEndAPI api;
    enqueueApiRequest<TimerChangeEndAPI, QDateTime, int>(
        &api, QDateTime(QDate(2024, 5, 7), QTime(17, 0, 0), Qt::UTC), 812);
    QVERIFY(finish(&api));
    const QJsonObject request = lastRequest();
    QCOMPARE(request.value("method").toString(), QStringLiteral("PUT"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/timers/change-dta-end"));
    QCOMPARE(request.value("query").toString(), QStringLiteral("id=812"));
    QCOMPARE(bodyOf(request), (QJsonObject {{"dta_end", "2024-05-07 17:00:00"}}));
    QCOMPARE(api.timer()->id(), 812);
    QCOMPARE(api.timer()->dtaEnd(), QDateTime(QDate(2024, 5, 7), QTime(17, 0, 0), Qt::UTC));
}

void TestTimerRequests::screenshotParts_data()
{
    QTest::addColumn<bool>("instant");
    QTest::newRow("scheduled") << false;
    QTest::newRow("instant") << true;
}

void TestTimerRequests::screenshotParts()
{
    QFETCH(bool, instant);
    createTimer();
    ScreenshotCreateAPI api;
    const Screenshot screenshot = shot(instant);
    enqueueApiRequest<ScreenshotCreateAPI, int, Screenshot>(&api, 812, screenshot);
    QVERIFY(finish(&api));
    QCOMPARE(api.fileName(), QStringLiteral("Screenshot-2024_05_07-14_03_09.jpg"));
    QCOMPARE(api.isInstant(), instant);
    QCOMPARE(api.idOwner(), 7);
    QCOMPARE(api.idScreen(), 55);

    const QJsonObject request = lastRequest();
    QCOMPARE(request.value("query").toString(), QStringLiteral("id_timer=812"));
    QVERIFY(
        FakeService::header(request, "Content-Type").startsWith("multipart/form-data; boundary="));
    const QJsonArray parts = m_service.data()
                                 .value("stored")
                                 .toObject()
                                 .value("screens")
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value("parts")
                                 .toArray();
    QCOMPARE(parts.size(), instant ? 3 : 2);
    const QJsonObject dta = parts.at(0).toObject();
    QCOMPARE(dta.value("headers").toObject(),
             (QJsonObject {{"content-disposition", "form-data; name=\"dta\""}}));
    QCOMPARE(dta.value("body").toString(), QStringLiteral("2024-05-07 14:03:09"));
    const QJsonObject file = parts.at(1).toObject();
    QCOMPARE(file.value("headers").toObject(),
             (QJsonObject {
                 {"content-type", "image/jpeg"},
                 {"content-disposition",
                  "form-data; name=\"file\"; filename=\"Screenshot-2024_05_07-14_03_09.jpg\""}}));
    QCOMPARE(QByteArray::fromBase64(file.value("bodyBase64").toString().toLatin1()),
             screenshot.screenshot());
    if (instant) {
        const QJsonObject flag = parts.at(2).toObject();
        QCOMPARE(flag.value("headers").toObject(),
                 (QJsonObject {{"content-disposition", "form-data; name=\"is_instant\""}}));
        QCOMPARE(flag.value("body").toString(), QStringLiteral("1"));
    }
}

void TestTimerRequests::activityBody()
{
    createTimer();
    ActivityInputAPI api;
    enqueueApiRequest<ActivityInputAPI, int, ActivityMinute>(
        &api, 812, {kStart.addSecs(60), 50, 40, 120, 9, 3000, 14, 25, 2});
    QVERIFY(finish(&api));
    const QJsonObject request = lastRequest();
    QCOMPARE(request.value("path").toString(), QStringLiteral("/timers-activity-input/create"));
    QCOMPARE(request.value("query").toString(), QStringLiteral("id_timer=812"));
    QCOMPARE(bodyOf(request),
             (QJsonObject {{"dta", "2024-05-07 08:16:00"},
                           {"keyboard", 50},
                           {"mouse", 40},
                           {"keyboard_keystrokes", 120},
                           {"mouse_clicks", 9},
                           {"mouse_cursor_distance", 3000},
                           {"mouse_wheel_distance", 14},
                           {"mouse_cursor_distance_norm", 25},
                           {"mouse_wheel_distance_norm", 2}}));
}

void TestTimerRequests::timerReplies_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("id");
    const QJsonObject timer {{"id", 900}, {"note", "n"}};
    QTest::newRow("timer") << QJsonObject {{"json", QJsonObject {{"timer", timer}}}} << 900;
    QTest::newRow("no timer") << QJsonObject {{"json", QJsonObject {{"ok", true}}}} << -1;
    QTest::newRow("timer not an object")
        << QJsonObject {{"json", QJsonObject {{"timer", 900}}}} << -1;
    QTest::newRow("not JSON") << QJsonObject {{"body", "<html></html>"}} << -1;
}

void TestTimerRequests::timerReplies()
{
    QFETCH(QJsonObject, reply);
    QFETCH(int, id);
    reply.insert("method", "POST");
    reply.insert("path", "/timers");
    QVERIFY(m_service.script(reply));
    TimerCreateAPI api;
    // Filled before: a reply that is not JSON clears it.
    api.timer()->setId(5);
    api.timer()->setNote("old");
    enqueueApiRequest<TimerCreateAPI, QDateTime, QDateTime, int, int, QString, bool>(
        &api, kStart, QDateTime(), -1, -1, QString(), false);
    QVERIFY(finish(&api));
    QCOMPARE(api.timer()->id(), id);
    QCOMPARE(api.timer()->note(), id == -1 ? QString() : QStringLiteral("n"));
}

void TestTimerRequests::screenshotReplies_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("idScreen");
    QTest::newRow("empty screen") << QJsonObject {{"json", QJsonObject {{"screen", QJsonObject()}}}}
                                  << 0;
    QTest::newRow("id as text")
        << QJsonObject {{"json", QJsonObject {{"screen", QJsonObject {{"id", "5"}}}}}} << 0;
    QTest::newRow("not JSON") << QJsonObject {{"body", "<html></html>"}} << -1;
}

void TestTimerRequests::screenshotReplies()
{
    QFETCH(QJsonObject, reply);
    QFETCH(int, idScreen);
    reply.insert("path", "/timers-screens/create");
    QVERIFY(m_service.script(reply));
    ScreenshotCreateAPI api;
    enqueueApiRequest<ScreenshotCreateAPI, int, Screenshot>(&api, 812, shot(false));
    QVERIFY(finish(&api));
    QCOMPARE(api.idScreen(), idScreen);
}

QTEST_MAIN(TestTimerRequests)
#include "tst_timerrequests.moc"
