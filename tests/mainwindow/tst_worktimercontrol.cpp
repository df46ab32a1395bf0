#include "api/serviceconstants.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/cachestorage.h"
#include "entities/requests/appinitapi.h"
#include "entities/user.h"
#include "mainwindow/worktimercontrol.h"
#include "servicecall.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

const QString kUser = QStringLiteral("rosa@example.test");

class FakeClock : public TimeManagerClock
{
public:
    QDateTime utc = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    qint64 mono = 1000000;
    QDateTime utcNow() const override { return utc; }
    qint64 monotonicMs() const override { return mono; }
    qint64 boottimeMs() const override { return mono; }
};

void setConsent(bool given)
{
    SettingsWriter::shared().setValue(
        AppInitAPI::userGroup(kUser) + QLatin1Char('/') + agreeToScreenshotKey, given);
}

QString actionText()
{
    return Globals::instance().actions()->startStopAction()->text();
}

// Closes the modal box the start path may show and records its texts.
struct MessageBoxCloser
{
    QString title;
    QString text;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            box->done(QMessageBox::Ok);
        });
    }
};

} // namespace

class TestWorkTimerControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startPath_data();
    void startPath();
    void consentIsAskedAtEveryPress();
    void refusalByTheEngine();
    void stopPath();
    void actionTextFollowsChangedKeys();

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TimeManager> m_engine;
    std::unique_ptr<WorkTimerControl> m_control;
    std::unique_ptr<Task> m_task;
    FakeClock *m_clock = nullptr;
};

void TestWorkTimerControl::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("TavoTimerControl"));
    // Nothing reaches a service: the engine queues its actions.
    Service::setApiBaseUrl(servicecall::unreachableUrl());
    CacheStorage::instance().initDb(kUser);
    Globals::instance().options()->currentUser().fromJson(
        QJsonObject {{QStringLiteral("email"), kUser}});
    Globals::instance().settings()->setStartStopKeySequence(
        QKeySequence(QStringLiteral("Ctrl+Alt+S")));
}

void TestWorkTimerControl::init()
{
    setConsent(true);
    m_window = std::make_unique<QWidget>();
    auto clock = std::make_unique<FakeClock>();
    m_clock = clock.get();
    m_engine = std::make_unique<TimeManager>(nullptr, std::move(clock));
    m_control = std::make_unique<WorkTimerControl>(
        m_engine.get(), [this] { return m_task.get(); }, kUser, m_window.get());
    m_control->updateActionName();
}

void TestWorkTimerControl::cleanup()
{
    m_engine->stopTimer();
    m_control.reset();
    m_engine.reset();
    m_task.reset();
    m_window.reset();
}

void TestWorkTimerControl::startPath_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("hasTask");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("message");
    QTest::newRow("no task") << -1 << -1 << QString() << false << false << true;
    QTest::newRow("invalid task") << -1 << -1 << QStringLiteral("n") << true << false << true;
    QTest::newRow("project, no number, no note") << 7 << -1 << QString() << true << false << false;
    QTest::newRow("task") << 7 << 42 << QStringLiteral("write tests") << true << true << false;
}

void TestWorkTimerControl::startPath()
{
    QFETCH(int, project);
    QFETCH(int, ticket);
    QFETCH(QString, note);
    QFETCH(bool, hasTask);
    QFETCH(bool, starts);
    QFETCH(bool, message);
    if (hasTask) {
        m_task = std::make_unique<Task>(project, ticket, note, nullptr);
        m_engine->setCurrentTask(m_task.get());
    }
    QSignalSpy started(m_control.get(), &WorkTimerControl::timerStarted);
    QSignalSpy raise(m_control.get(), &WorkTimerControl::raiseMainWindow);
    QSignalSpy consent(m_control.get(), &WorkTimerControl::needScreenshotAgreement);
    MessageBoxCloser closer;
    closer.arm();

    m_control->startStop();

    QCOMPARE(m_engine->isRunning(), starts);
    QCOMPARE(started.count(), starts ? 1 : 0);
    if (starts)
        QCOMPARE(started.first().first().toDateTime(), m_engine->startTime());
    QCOMPARE(raise.count(), message ? 1 : 0);
    QCOMPARE(closer.title, message ? QStringLiteral("Select project or ticket") : QString());
    QCOMPARE(closer.text,
             message ? QStringLiteral("Please select a project before starting the timer")
                     : QString());
    QCOMPARE(consent.count(), 0);
    QCOMPARE(actionText(),
             starts ? QStringLiteral("Stop tracking CTRL+ALT+S")
                    : QStringLiteral("Start tracking CTRL+ALT+S"));
}

void TestWorkTimerControl::consentIsAskedAtEveryPress()
{
    setConsent(false);
    m_task = std::make_unique<Task>(7, 42, QStringLiteral("write tests"), nullptr);
    m_engine->setCurrentTask(m_task.get());
    QSignalSpy consent(m_control.get(), &WorkTimerControl::needScreenshotAgreement);
    QSignalSpy started(m_control.get(), &WorkTimerControl::timerStarted);
    m_control->startStop();
    m_control->startStop();
    QCOMPARE(consent.count(), 2);
    QCOMPARE(started.count(), 0);
    QVERIFY(!m_engine->isRunning());

    setConsent(true);
    QVERIFY(m_control->startIfReady());
    QCOMPARE(consent.count(), 2);
}

void TestWorkTimerControl::refusalByTheEngine()
{
    m_task = std::make_unique<Task>(7, 42, QStringLiteral("write tests"), nullptr);
    m_engine->setCurrentTask(m_task.get());
    QVERIFY(m_control->startIfReady());
    m_engine->saveStarted(0); // as when the service's clock has answered
    m_clock->utc = m_clock->utc.addSecs(60);
    m_clock->mono += 60000;
    m_engine->onEverySecond();
    m_control->stopAt();
    // The computer's clock went back: a start 30 s before the last stop.
    m_clock->utc = m_clock->utc.addSecs(-30);
    QSignalSpy started(m_control.get(), &WorkTimerControl::timerStarted);
    QSignalSpy incorrect(m_engine.get(), &TimeManager::incorrectStartTime);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too big time difference"));
    QVERIFY(!m_control->startIfReady());
    QCOMPARE(incorrect.count(), 1);
    QCOMPARE(started.count(), 0);
    QCOMPARE(actionText(), QStringLiteral("Start tracking CTRL+ALT+S"));
}

void TestWorkTimerControl::stopPath()
{
    QSignalSpy stopped(m_control.get(), &WorkTimerControl::timerStopped);
    m_control->stopAt();
    QCOMPARE(stopped.count(), 0);

    m_task = std::make_unique<Task>(7, 42, QStringLiteral("write tests"), nullptr);
    m_engine->setCurrentTask(m_task.get());
    m_control->startStop();
    QVERIFY(m_control->isRunning());
    m_clock->utc = m_clock->utc.addSecs(5);
    m_clock->mono += 5000;
    m_engine->onEverySecond();
    m_control->startStop();
    QVERIFY(!m_engine->isRunning());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.first().first().toDateTime(), m_engine->lastStopTime());
    QCOMPARE(actionText(), QStringLiteral("Start tracking CTRL+ALT+S"));
}

void TestWorkTimerControl::actionTextFollowsChangedKeys()
{
    Settings *settings = Globals::instance().settings();
    m_task = std::make_unique<Task>(7, 42, QStringLiteral("write tests"), nullptr);
    m_engine->setCurrentTask(m_task.get());
    settings->setStartStopKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    m_control->startStop();
    QCOMPARE(actionText(), QStringLiteral("Stop tracking CTRL+SHIFT+T"));
    settings->setStartStopKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    m_control->startStop();
    QCOMPARE(actionText(), QStringLiteral("Start tracking CTRL+ALT+S"));
}

QTEST_MAIN(TestWorkTimerControl)
#include "tst_worktimercontrol.moc"
