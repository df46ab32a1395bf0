// The main road of the built tavo on the test display against the fake
// service, driven the way a person drives it: xdotool types, clicks and
// moves the mouse; what to click is found in pictures of the window (kept
// under artefacts/tst_mainroad/).
#include "fakeservice.h"
#include "mainroad.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QString kTest = QStringLiteral("tst_mainroad");
// The company's screenshot interval for this run, in seconds.
constexpr int kScreensInterval = 20;

} // namespace

class TestMainRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signInPickTrackStop();

private:
    FakeService m_service;
    TavoProcess m_tavo;
};

void TestMainRoad::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(MainRoad::seed(m_service, kScreensInterval));
    // The second project ("Backlog", 203) keeps one task of its backlog:
    // the task a person picks there is known.
    QJsonArray tasks;
    for (const QJsonValue &task : m_service.data().value("tasks").toArray()) {
        const QJsonObject fields = task.toObject();
        if (fields.value("id_project").toInt() != 203 || fields.value("id").toInt() == 1001)
            tasks.append(task);
    }
    QVERIFY(m_service.patchData({{"tasks", tasks}}));
}

void TestMainRoad::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

void TestMainRoad::signInPickTrackStop()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    RoadWindow road;
    QVERIFY2(road.signIn(m_tavo, kTest), qPrintable(road.errorString()));

    // The form picks the first project itself and lists its three tasks.
    QImage image;
    QVector<QRect> cards;
    QVERIFY2(road.waitForCards(3, "1-main-form.png", &cards, &image),
             qPrintable(road.errorString()));

    // A click on the second project's disc in the projects pane (left of the
    // cards) lists its one task; a click on the card hands the task to the
    // current-task bar.
    const QVector<QRect> projects = MainRoad::projectDiscs(image, cards.first());
    QVERIFY2(projects.size() >= 2, "see artefacts/tst_mainroad/1-main-form.png");
    QVERIFY(road.click(projects.at(1).center()));
    QVERIFY2(road.waitForCards(1, "2-project-picked.png", &cards), qPrintable(road.errorString()));
    QVERIFY2(road.pickTask(cards.first(), "3-task-picked.png"), qPrintable(road.errorString()));

    // Start (with the consent the first start asks for): the service
    // receives the start of the picked task.
    QVERIFY2(road.startWithConsent("4-consent.png", "5-running.png"),
             qPrintable(road.errorString()));
    const QJsonArray starts = MainRoad::waitForTimerLog(m_service, "start", 1, 30000);
    QCOMPARE(starts.size(), 1);
    const QJsonObject start = starts.first().toObject();
    const QJsonObject startBody = start.value("body").toObject();
    QCOMPARE(startBody.value("id_issue").toInt(), 1001);
    QCOMPARE(startBody.value("id_project").toInt(), 203);
    const int timerId = start.value("id_timer").toInt();

    // Input while tracking: keys and mouse moves through XTEST, which the
    // program's input hook sees; the minute's activity goes to the service.
    const QPoint pane = road.origin() + QPoint(projects.first().center().x(), 0);
    for (int i = 0; i < 20; ++i) {
        TavoProcess::xdotool(
            {"mousemove", QString::number(pane.x()), QString::number(pane.y() + 400 + 10 * i)});
        TavoProcess::xdotool({"key", "shift"});
        QTest::qWait(500);
    }
    const QJsonArray minutes = MainRoad::waitForTimerLog(m_service, "activity", 1, 90000);
    QVERIFY(!minutes.isEmpty());
    const QJsonObject minute = minutes.first().toObject();
    QCOMPARE(minute.value("id_timer").toInt(), timerId);
    const QJsonObject activity = minute.value("body").toObject();
    const QByteArray shown = QJsonDocument(activity).toJson();
    QVERIFY2(activity.value("keyboard_keystrokes").toInt() >= 20, shown.constData());
    QVERIFY2(activity.value("keyboard").toInt() > 0, shown.constData());
    QVERIFY2(activity.value("mouse").toInt() > 0, shown.constData());
    QVERIFY2(activity.value("mouse_cursor_distance").toDouble() > 0, shown.constData());

    // A screenshot at the company's interval, uploaded for this timer.
    const QJsonArray shots = MainRoad::waitForTimerLog(m_service, "screenshot", 1, 60000);
    QVERIFY(!shots.isEmpty());
    QCOMPARE(shots.first().toObject().value("id_timer").toInt(), timerId);
    const QJsonArray screens
        = m_service.data().value("stored").toObject().value("screens").toArray();
    QVERIFY(!screens.isEmpty());
    QVERIFY(screens.first().toObject().value("size").toInt() > 1000);

    // Stopping sends the stop of the same timer; the bar is idle again.
    QVERIFY2(road.stop("6-stopped.png"), qPrintable(road.errorString()));
    const QJsonArray stops = MainRoad::waitForTimerLog(m_service, "stop", 1, 30000);
    QCOMPARE(stops.size(), 1);
    QCOMPARE(stops.first().toObject().value("id_timer").toInt(), timerId);
    QCOMPARE(MainRoad::timerLog(m_service, "start").size(), 1);
}

QTEST_MAIN(TestMainRoad)
#include "tst_mainroad.moc"
