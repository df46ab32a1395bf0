#include "formfixture.h"
#include "formsession.h"
#include "logcapture.h"
#include "servicecall.h"
#include "shownwindow.h"

#include "api/socketio.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/mainform.h"
#include "tasks/combobox.h"
#include "tasks/currenttaskbar.h"
#include "tasks/requests/ticketsapi.h"
#include "tracking/idledialog.h"
#include "tracking/timemanager.h"
#include "widgets/clickablelabel.h"
#include "widgets/dropmenu.h"
#include "widgets/infodialog.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUuid>

#include <memory>

using namespace servicecall;
using namespace FormFixture;
using namespace FormSession;

namespace {

const QByteArray kCompanies = R"([
    {"id": 11, "id_user": 101, "uid": "acme-uid", "name": "Acme Works", "is_my": true,
     "timezone_offset": 60, "screens_interval": 0},
    {"id": 12, "id_user": 102, "uid": "orbit-uid", "name": "<b>Orbit</b>   Labs", "is_my": false,
     "timezone_offset": 0, "screens_interval": 0}
])";
const QByteArray kProjects = R"([
    {"id": 201, "id_company": 11, "name": "Website", "position": 1},
    {"id": 203, "id_company": 11, "name": "Backlog", "position": 3}
])";
const QByteArray kTasks = R"([
    {"id": 301, "id_project": 201, "number": 7, "name": "Landing page", "is_open": true,
     "priority_weight": 21}
])";

// The engine's clocks, moved by the test alone.
struct Clocks
{
    QDateTime utc = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    qint64 mono = 1000000;
};

class FakeClock : public TimeManagerClock
{
public:
    explicit FakeClock(Clocks *clocks)
        : m_clocks(clocks)
    { }
    QDateTime utcNow() const override { return m_clocks->utc; }
    qint64 monotonicMs() const override { return m_clocks->mono; }
    qint64 boottimeMs() const override { return m_clocks->mono; }

private:
    Clocks *m_clocks;
};

template<typename T> QList<T *> shown()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->isVisible())
            found << typed;
    return found;
}

// The ids of a list in its order.
QList<int> idsOf(const EntityCollection *list)
{
    QList<int> ids;
    for (int row = 0; row < list->constList().size(); ++row)
        ids << list->idAt(row);
    return ids;
}

bool holdsAny(const QList<int> &ids, const QList<int> &wanted)
{
    for (int id : ids)
        if (wanted.contains(id))
            return true;
    return false;
}

// Every content a list shows while the company is the current one.
class ShownUnder : public QObject
{
public:
    ShownUnder(const EntityCollection *list, int company)
    {
        connect(list, &EntityCollection::allUpdated, this, [this, list, company] {
            if (Globals::instance().companies()->currentId() == company)
                lists << idsOf(list);
        });
    }
    QList<QList<int>> lists;
};

} // namespace

// The main form's notices and account: the idle, eight-hour, wrong-clock
// and suspend notices on an engine with test clocks, instant screenshots and
// pushed comments from the fake service's socket.io server, the full
// re-synchronisation, sign-out, the company chooser and switch and the
// update notice.
class TestMainFormSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneTotalPerTick();
    void startShowsTheTaskBar_data();
    void startShowsTheTaskBar();
    void idleQuestion_data();
    void idleQuestion();
    void idleQuestionAfterMidnight_data();
    void idleQuestionAfterMidnight();
    void overworkNotice();
    void wrongClockNotice();
    void suspendStopsAtTheGap();
    void instantScreenshot_data();
    void instantScreenshot();
    void pushedComments_data();
    void pushedComments();
    void syncAllQueuesAStartUpCall();
    void companySettingsFollowTheService_data();
    void companySettingsFollowTheService();
    void lostCompanyStopsTheTimer();
    void barNumberOpensATaskNotListed();
    void signOutStopsOnlyARunningTimer_data();
    void signOutStopsOnlyARunningTimer();
    void companyChooser();
    void companySwitchRestoresTheCompanysState();
    void lateRepliesOfTheCompanyLeft();
    void lateTasksOfTheCompanyLeft();
    void updateNotice();
    void cacheAcrossSignIns();

private:
    void startTimer();
    QStringList paths();
    bool waitIdle();
    QPointer<DropMenu> openCompanyMenu();
    QString pickCompany(int row);
    QStringList unanswered();
    template<typename T> T *find(const char *name) { return child<T>(*m_form, name); }
    QString clickShown(const char *name) { return FormFixture::clickShown(*m_form, name); }
    // The engine of each form runs on the test's clocks.
    MainForm::EngineClockFactory engineClocks()
    {
        return [this] {
            return std::make_unique<FakeClock>(&m_clocks);
        };
    }

    FakeService m_service;
    std::unique_ptr<SocketIO> m_socket;
    Clocks m_clocks;
    std::unique_ptr<MainForm> m_form;
    QString m_email;
};

void TestMainFormSession::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo-session-test"));
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    registerFonts();
    useFontPixelSize(15);
    // The session's own socket server: its events reach this client.
    const QString socketUrl = m_service.openSocketServer(25000, 60000);
    QVERIFY(!socketUrl.isEmpty());
    QVERIFY(Service::setSocketBaseUrl(socketUrl));
    m_socket = std::make_unique<SocketIO>();
    Globals::instance().setSocketIO(m_socket.get());
    m_socket->connect();
    QTRY_VERIFY_WITH_TIMEOUT(m_socket->isConnected(), 10000);
}

void TestMainFormSession::init()
{
    QVERIFY(m_service.clearRequests());
    m_email = freshAccount(kCompanies, kProjects, kTasks);
    QSettings().setValue(AppInitAPI::userGroup(m_email) + QStringLiteral("/agreeToScreenshot"),
                         true);
    m_form = std::make_unique<MainForm>(&appInitApi(), &newEventApi(), m_email, nullptr,
                                        engineClocks());
    m_form->setCurrentCompanyInGui(11);
    // The projects list as a projects reply leaves it, cached per company.
    Globals::instance().projects()->setCacheKey(QStringLiteral("11"));
    QVERIFY(m_socket->isConnected());
}

void TestMainFormSession::cleanup()
{
    m_form.reset();
    QVERIFY(waitIdle());
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<IdleDialog *>(widget) || qobject_cast<InfoDialog *>(widget))
            delete widget;
}

QStringList TestMainFormSession::paths()
{
    QStringList found;
    for (const QJsonValue &value : m_service.requests())
        found << value.toObject().value("method").toString() + QLatin1Char(' ')
                + value.toObject().value("path").toString();
    return found;
}

bool TestMainFormSession::waitIdle()
{
    return waitForRequests(m_form.get());
}

// Task 301 on the bar, the timer started at the clocks' time.
void TestMainFormSession::startTimer()
{
    Ticket *ticket = Globals::instance().ticketById(301);
    QVERIFY(ticket);
    m_form->findChild<CurrentTaskBar *>()->setTaskForTicket(ticket);
    QVERIFY(m_form->findChild<CurrentTaskBar *>()->currentTask());
    QSignalSpy saved(m_form->findChild<TimeManager *>(), &TimeManager::startTimeUpdated);
    m_form->startStopTimer();
    QVERIFY(m_form->isTimerRunning());
    // The start goes out once the service's time difference is known.
    QVERIFY(saved.count() == 1 || saved.wait(10000));
}

// Each tick of a running timer updates the spent-time total once, by the
// second that passed.
void TestMainFormSession::oneTotalPerTick()
{
    startTimer();
    QSignalSpy totals(m_form.get(), &MainForm::spentTimeUpdated);
    for (int tick = 1; tick <= 3; ++tick) {
        m_clocks.mono += 1000;
        m_clocks.utc = m_clocks.utc.addSecs(1);
        m_form->findChild<TimeManager *>()->onEverySecond();
        QCOMPARE(totals.size(), tick);
    }
    QCOMPARE(totals.at(2).first().toInt() - totals.at(1).first().toInt(), 1);
}

// A start from the list shows the task bar, its line and the shared
// start/stop action; with a task's comments open, which showed them already,
// the start changes none of them.
void TestMainFormSession::startShowsTheTaskBar_data()
{
    QTest::addColumn<bool>("commentsOpen");
    QTest::newRow("from the list") << false;
    QTest::newRow("with comments open") << true;
}

void TestMainFormSession::startShowsTheTaskBar()
{
    QFETCH(bool, commentsOpen);
    auto *bar = m_form->findChild<CurrentTaskBar *>();
    if (commentsOpen) {
        // Opening the task hands it to the bar.
        m_form->onEnterTicketCommentsById(301);
        QVERIFY(waitIdle());
        QTRY_COMPARE(find<QStackedWidget>("ticketsStackedWidget")->currentWidget()->objectName(),
                     QString("ticketCommentsPage"));
    } else {
        bar->setTaskForTicket(Globals::instance().ticketById(301));
    }
    QVERIFY(bar->currentTask());
    QWidget *container = find<QWidget>("taskbarContainerWidget");
    QWidget *line = find<QWidget>("horizontalLine");
    for (QWidget *widget : {container, line, static_cast<QWidget *>(bar)})
        widget->hide();
    Globals::instance().setStartStopActionEnabled(false);
    m_form->startStopTimer();
    QVERIFY(m_form->isTimerRunning());
    QCOMPARE(container->isHidden(), commentsOpen);
    QCOMPARE(line->isHidden(), commentsOpen);
    QCOMPARE(bar->isHidden(), commentsOpen);
    QCOMPARE(Globals::instance().actions()->startStopAction()->isEnabled(), !commentsOpen);
}

void TestMainFormSession::idleQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("stoppedAfterStartSecs"); // -1: still running
    QTest::addColumn<QString>("logged");

    // Idle since the start: no stops there, not at the answer 301 s later.
    QTest::newRow("no") << "no" << false << 0 << "IdleDialog timeout, timer will stop now";
    QTest::newRow("yes") << "yes" << true << -1 << "IdleDialog continue work";
    // A stop made elsewhere closes the question; the time up to it counts.
    QTest::newRow("stopped elsewhere") << "stop" << false << 301 << "IdleDialog continue work";
}

void TestMainFormSession::idleQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, running);
    QFETCH(int, stoppedAfterStartSecs);
    QFETCH(QString, logged);
    startTimer();
    const QDateTime start = m_form->findChild<TimeManager *>()->startTime();
    LogCapture log;
    // Five minutes and a second without input; the wall clock moves a
    // second only, so it is no suspend.
    m_clocks.mono += TimeManager::kIdleMs + 1000;
    m_clocks.utc = m_clocks.utc.addSecs(1);
    m_form->findChild<TimeManager *>()->onEverySecond();
    QList<IdleDialog *> dialogs = shown<IdleDialog>();
    QCOMPARE(dialogs.size(), 1);
    // A second notice while the question stands shows no second one.
    emit m_form->findChild<TimeManager *>()->idleTimeout(start.addSecs(100));
    QCOMPARE(shown<IdleDialog>().size(), 1);
    QVERIFY(m_form->isTimerRunning());

    IdleDialog *dialog = dialogs.first();
    if (answer == QLatin1String("no"))
        dialog->reject();
    else if (answer == QLatin1String("yes"))
        dialog->accept();
    else
        m_form->startStopTimer();
    QTRY_COMPARE(shown<IdleDialog>().size(), 0);
    QVERIFY(log.contains(logged));
    QCOMPARE(log.count("IdleDialog"), 1);
    QCOMPARE(m_form->isTimerRunning(), running);
    if (stoppedAfterStartSecs >= 0)
        QCOMPARE(m_form->findChild<TimeManager *>()->lastStopTime(),
                 start.addSecs(stoppedAfterStartSecs));
}

void TestMainFormSession::idleQuestionAfterMidnight_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("no") << "noButton";
    QTest::newRow("yes") << "yesButton";
}

// Started three minutes before midnight and left alone: the question comes
// five minutes later, after midnight. "No" ends the timer at its idle start
// on the day before, with no timer of the new day; "yes" splits it at
// midnight and tracking goes on.
void TestMainFormSession::idleQuestionAfterMidnight()
{
    QFETCH(QString, button);
    const QDateTime morning = m_clocks.utc;
    const auto restore = qScopeGuard([&] { m_clocks.utc = morning; });
    m_clocks.utc = QDateTime(morning.date(), QTime(23, 57, 0), Qt::UTC);
    startTimer();
    auto *engine = m_form->findChild<TimeManager *>();
    const QDateTime start = engine->startTime();
    QSignalSpy started(engine, &TimeManager::timerStarted);
    m_clocks.mono += TimeManager::kIdleMs + 1000;
    m_clocks.utc = m_clocks.utc.addSecs(1);
    engine->onEverySecond();
    QVERIFY(engine->currentTime().date() > start.date());
    QList<IdleDialog *> dialogs = shown<IdleDialog>();
    QCOMPARE(dialogs.size(), 1);
    auto *answer = dialogs.first()->findChild<QPushButton *>(button);
    QVERIFY(answer && answer->isVisible());
    QTest::mouseClick(answer, Qt::LeftButton);
    QTRY_COMPARE(shown<IdleDialog>().size(), 0);

    const QDateTime endOfDay(start.date(), QTime(23, 59, 59), Qt::UTC);
    if (button == QLatin1String("noButton")) {
        QVERIFY(!m_form->isTimerRunning());
        QCOMPARE(engine->lastStopTime(), start);
        QCOMPARE(started.count(), 0);
    } else {
        QVERIFY(m_form->isTimerRunning());
        QCOMPARE(engine->lastStopTime(), endOfDay);
        QCOMPARE(engine->startTime(), QDateTime(start.date().addDays(1), QTime(0, 0), Qt::UTC));
    }
}

void TestMainFormSession::overworkNotice()
{
    startTimer();
    const QDateTime start = m_form->findChild<TimeManager *>()->startTime();
    QSignalSpy stopped(m_form.get(), &MainForm::timerStopped);
    m_clocks.mono += TimeManager::kOverworkMs + 1000;
    m_clocks.utc = m_clocks.utc.addSecs(1);
    m_form->findChild<TimeManager *>()->onEverySecond();
    QVERIFY(!m_form->isTimerRunning());
    QCOMPARE(stopped.count(), 1);
    // Stopped now: after eight hours of tracked time.
    QCOMPARE(m_form->findChild<TimeManager *>()->lastStopTime(),
             start.addMSecs(TimeManager::kOverworkMs + 1000));
    // The idle question of the same tick was answered by the stop.
    QTRY_COMPARE(shown<IdleDialog>().size(), 0);
    QList<InfoDialog *> notices = shown<InfoDialog>();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first()->text(),
             QString("Timer continuously worked for 8 hours now.\nIt has been automatically "
                     "stopped.\nPlease take some rest."));
    keepPicture(*notices.first(), "tst_mainformsession", "overwork-notice");
    // Again: nothing more to stop, still one notice.
    emit m_form->findChild<TimeManager *>()->overworkTimeout();
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(shown<InfoDialog>().size(), 1);
}

void TestMainFormSession::wrongClockNotice()
{
    startTimer();
    m_clocks.mono += 10000;
    m_clocks.utc = m_clocks.utc.addSecs(10);
    m_form->findChild<TimeManager *>()->onEverySecond();
    m_form->startStopTimer();
    QVERIFY(!m_form->isTimerRunning());
    // The computer's clock goes back a minute: the engine refuses the start.
    m_clocks.utc = m_form->findChild<TimeManager *>()->lastStopTime().addSecs(-60);
    m_form->startStopTimer();
    QVERIFY(!m_form->isTimerRunning());
    QList<InfoDialog *> notices = shown<InfoDialog>();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first()->text(),
             QString("Please check if the time is set correct on this computer."));
    m_form->startStopTimer();
    QCOMPARE(shown<InfoDialog>().size(), 1);
}

void TestMainFormSession::suspendStopsAtTheGap()
{
    startTimer();
    const QDateTime start = m_form->findChild<TimeManager *>()->startTime();
    m_clocks.mono += 10000;
    m_clocks.utc = m_clocks.utc.addSecs(10);
    m_form->findChild<TimeManager *>()->onEverySecond();
    QVERIFY(m_form->isTimerRunning());
    // Asleep: the monotonic clock moves 5 s, the wall clock an hour.
    m_clocks.mono += 5000;
    m_clocks.utc = m_clocks.utc.addSecs(3600);
    m_form->findChild<TimeManager *>()->onEverySecond();
    QVERIFY(!m_form->isTimerRunning());
    QCOMPARE(m_form->findChild<TimeManager *>()->lastStopTime(), start.addSecs(10));
}

void TestMainFormSession::instantScreenshot_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("logged");
    QTest::newRow("own company") << 11 << "instant screenshot, id_owner 101";
    QTest::newRow("other company") << 12 << "instant screenshot, id_owner 102";
    QTest::newRow("no company") << -1 << "";
}

// A manager asks over the socket: the engine takes one for the company's
// owner.
void TestMainFormSession::instantScreenshot()
{
    QFETCH(int, company);
    QFETCH(QString, logged);
    if (company == -1)
        Globals::instance().companies()->setCurrentId(-1);
    else
        m_form->setCurrentCompanyInGui(company);
    LogCapture log;
    QVERIFY(m_service.emitSocketEvent("instant_screen_request", QJsonObject {}));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("MainForm::onInstantScreenRequest"), 10000);
    if (logged.isEmpty()) {
        QTest::qWait(1500);
        QVERIFY(!log.contains("instant screenshot, id_owner"));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(logged), 5000);
    }
}

void TestMainFormSession::pushedComments_data()
{
    QTest::addColumn<bool>("openTask");
    QTest::addColumn<bool>("taskOnPage");
    QTest::addColumn<bool>("listReloaded");
    QTest::addColumn<bool>("commentFetched");

    QTest::newRow("task on the page, not open") << false << true << true << false;
    QTest::newRow("open task not on the page") << true << false << true << true;
    QTest::newRow("open task on the page") << true << true << true << true;
    QTest::newRow("another task") << false << false << false << false;
}

void TestMainFormSession::pushedComments()
{
    QFETCH(bool, openTask);
    QFETCH(bool, taskOnPage);
    QFETCH(bool, listReloaded);
    QFETCH(bool, commentFetched);
    m_form->setCurrentProject(201);
    QVERIFY(waitIdle());
    QVERIFY(Globals::instance().ticketById(301));
    if (openTask) {
        m_form->onEnterTicketCommentsById(301);
        find<QStackedWidget>("ticketsStackedWidget")
            ->setCurrentWidget(find<QWidget>("ticketCommentsPage"));
    }
    if (!taskOnPage) {
        // The closed tasks of the project: 301 is not among them.
        find<ComboBox>("ticketFilter")->setCurrentIndex(2);
        m_form->onFiltersChanged();
    }
    QVERIFY(waitIdle());
    QVERIFY(m_service.clearRequests());
    LogCapture log;

    const int issue = openTask || taskOnPage ? 301 : 999;
    QVERIFY(m_service.emitSocketEvent(
        "new_issue_comment",
        QJsonObject {{"id_comment", 401}, {"id_issue", issue}, {"is_end_list", true}}));
    QTRY_VERIFY_WITH_TIMEOUT(paths().contains("GET /issues/with-unread-events"), 10000);
    QVERIFY(waitIdle());
    const QStringList sent = paths();
    QCOMPARE(sent.contains("GET /issues"), listReloaded);
    QCOMPARE(sent.contains("GET /comments/401"), commentFetched);
    QCOMPARE(log.contains("SocketIO::newIssueCommentRequested updatePage"),
             openTask && !taskOnPage);
}

void TestMainFormSession::syncAllQueuesAStartUpCall()
{
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/auth/init"}, {"pass", true}, {"delayMs", 300}, {"times", 2}}));
    QSignalSpy syncs(m_form.get(), &MainForm::doingSyncAll);
    SHOWN_CLICK(clickShown("syncLabel"));
    QVERIFY(appInitApi().isBusy());
    SHOWN_CLICK(clickShown("syncLabel"));
    QCOMPARE(syncs.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(paths().count("GET /auth/init") == 2, 10000);
    QTRY_VERIFY(!appInitApi().isBusy());
    // The users of the company are asked for again.
    QTRY_VERIFY(paths().contains("GET /users/by-project"));
}

void TestMainFormSession::companySettingsFollowTheService_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::newRow("sync clicked") << false;
    QTest::newRow("company updated") << true;
}

// The company's settings changed on the service while the form shows it: the
// start-up call that follows (a sync, or any reply stamped "Company-Updated")
// brings them into the options the running engine takes its screenshot
// interval from.
void TestMainFormSession::companySettingsFollowTheService()
{
    QFETCH(bool, stamped);
    Options *options = Globals::instance().options();
    QCOMPARE(options->screensInterval(), 0);
    startTimer();
    const QJsonArray before = m_service.data().value("companies").toArray();
    QJsonArray changed = before;
    QJsonObject acme = changed.at(0).toObject();
    QCOMPARE(acme.value("id").toInt(), 11);
    acme.insert("screens_interval", 20);
    acme.insert("timezone_offset", 180);
    changed.replace(0, acme);
    QJsonObject patch {{"companies", changed}};
    if (stamped)
        patch.insert("companyUpdated", QDateTime::currentMSecsSinceEpoch());
    QVERIFY(m_service.patchData(patch));

    if (stamped)
        m_form->updateTickets();
    else
        SHOWN_CLICK(clickShown("syncLabel"));
    QTRY_VERIFY_WITH_TIMEOUT(paths().contains("GET /auth/init"), 10000);
    QVERIFY(waitIdle());
    QTRY_COMPARE(options->screensInterval(), 20);
    QCOMPARE(options->timezoneOffset(), 180);
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QVERIFY(m_form->isTimerRunning());
    QVERIFY(m_service.patchData({{"companies", before}, {"companyUpdated", 0}}));
}

// The user is taken out of the company the timer runs in: the next start-up
// call no longer lists it. The timer stops there and then, its stop reaches
// the service, and a notice says why.
void TestMainFormSession::lostCompanyStopsTheTimer()
{
    startTimer();
    QSignalSpy stopped(m_form.get(), &MainForm::timerStopped);
    const QJsonArray before = m_service.data().value("companies").toArray();
    QJsonArray left;
    for (const QJsonValue &company : before) {
        if (company.toObject().value("id").toInt() != 11)
            left.append(company);
    }
    QVERIFY(left.size() < before.size() && !left.isEmpty());
    QVERIFY(m_service.patchData({{"companies", left}}));
    SHOWN_CLICK(clickShown("syncLabel"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isTimerRunning(), 10000);
    QCOMPARE(stopped.count(), 1);
    // Stopped at the engine's time when the loss was seen (its clocks stand).
    QCOMPARE(m_form->findChild<TimeManager *>()->lastStopTime(),
             m_form->findChild<TimeManager *>()->startTime());
    QTRY_VERIFY_WITH_TIMEOUT(paths().contains("PUT /timers/change-dta-end"), 10000);
    QList<InfoDialog *> notices = shown<InfoDialog>();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first()->text(),
             QString("You are no longer a member of the company of the "
                     "running timer.\nThe timer has been stopped."));
    keepPicture(*notices.first(), "tst_mainformsession", "lost-company-notice");
    QVERIFY(waitIdle());
    QVERIFY(m_service.patchData({{"companies", before}}));
}

// While the timer runs and another task is open, the bar's task number is a
// link back to the timed task; when the list shown does not hold that task,
// it is looked up by number and opens in its own project.
void TestMainFormSession::barNumberOpensATaskNotListed()
{
    startTimer();
    m_form->setCurrentProject(203);
    QVERIFY(waitIdle());
    EntityCollection *tickets = Globals::instance().tickets();
    QVERIFY(!tickets->constList().isEmpty());
    QVERIFY(!Globals::instance().ticketById(301));
    m_form->onEnterTicketCommentsById(tickets->idAt(0));
    QVERIFY(waitIdle());
    const QString otherNumber = find<QLabel>("number")->text();
    QVERIFY(otherNumber != QLatin1String("7"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    auto *bar = m_form->findChild<CurrentTaskBar *>();
    auto *link = bar->findChild<ClickableLabel *>(QStringLiteral("taskNumLabel"));
    QVERIFY(link);
    QTRY_VERIFY(link->isVisible() && link->isEnabled());
    QCOMPARE(link->text(), QStringLiteral("7"));
    QVERIFY(m_service.clearRequests());
    QTest::mouseClick(link, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(paths().contains("GET /issues/view"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(find<QLabel>("number")->text(), QStringLiteral("7"), 10000);
    QCOMPARE(Globals::instance().projects()->currentId(), 201);
    QCOMPARE(find<QStackedWidget>("ticketsStackedWidget")->currentWidget()->objectName(),
             QStringLiteral("ticketCommentsPage"));
    QVERIFY(m_form->isTimerRunning());
    QVERIFY(waitIdle());
}

void TestMainFormSession::signOutStopsOnlyARunningTimer_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("running") << true;
    QTest::newRow("idle") << false;
}

void TestMainFormSession::signOutStopsOnlyARunningTimer()
{
    QFETCH(bool, running);
    if (running) {
        startTimer();
        QTRY_VERIFY_WITH_TIMEOUT(paths().contains("POST /timers"), 10000);
        m_clocks.mono += 30000;
        m_clocks.utc = m_clocks.utc.addSecs(1);
        m_form->findChild<TimeManager *>()->onEverySecond();
        QVERIFY(m_form->isTimerRunning());
    }
    QSignalSpy stopped(m_form.get(), &MainForm::timerStopped);
    QSignalSpy logout(m_form.get(), &MainForm::logout);
    Globals::instance().actions()->logoutAction()->trigger();
    QCOMPARE(stopped.count(), running ? 1 : 0);
    QVERIFY(!m_form->isTimerRunning());
    // With nothing to deliver the session ends at once; a stop reaches the
    // service first.
    QCOMPARE(logout.count(), running ? 0 : 1);
    if (running) {
        // Nothing starts again while the session ends.
        auto *start = find<QPushButton>("startStopButton");
        QSignalSpy clicked(start, &QPushButton::clicked);
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!m_form->isTimerRunning());
        QTRY_COMPARE_WITH_TIMEOUT(logout.count(), 1, 10000);
        QVERIFY2(!paths().filter(QRegularExpression("^PUT /timers")).isEmpty(),
                 qPrintable(paths().join(", ")));
    }
    m_form.reset();
    QTest::qWait(300);
    QCOMPARE(paths().filter(QRegularExpression("^PUT /timers")).isEmpty(), !running);
}

void TestMainFormSession::companyChooser()
{
    m_form->resize(m_form->minimumSize());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *button = find<ClickableLabel>("companyChangeLabel");
    QVERIFY(!button->isHidden());
    SHOWN_CLICK(ShownWindow::click(button));
    QPointer<DropMenu> menu = button->findChild<DropMenu *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QWidget *card = menu->findChild<QWidget *>("companiesDropDown");
    QVERIFY(card);
    QList<ClickableLabel *> rows = card->findChildren<ClickableLabel *>();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)->text(), QString("Acme Works"));
    // Markup in a name stays text; runs of blanks are one.
    QCOMPARE(rows.at(1)->text(), QString("<b>Orbit</b> Labs"));
    QCOMPARE(rows.at(1)->textFormat(), Qt::PlainText);
    QVERIFY(rows.at(0)->isEnabled());
    const QImage picture = keepPicture(*menu, "tst_mainformsession", "company-chooser");
    // The current company's row is highlighted.
    const QPoint inFirst = rows.at(0)->mapTo(menu, QPoint(2, rows.at(0)->height() / 2));
    const QPoint inSecond = rows.at(1)->mapTo(menu, QPoint(2, rows.at(1)->height() / 2));
    QCOMPARE(QColor(picture.pixel(inFirst)), QColor(0xec, 0xec, 0xec));
    QCOMPARE(QColor(picture.pixel(inSecond)), QColor(Qt::white));
    // The menu opens above and right of the avatar's corner.
    const QPoint corner = find<QWidget>("avatarLabel")
                              ->mapToGlobal(QPoint(find<QWidget>("avatarLabel")->width() - 1,
                                                   find<QWidget>("avatarLabel")->height() - 1));
    QCOMPARE(menu->anchor(),
             QPoint(corner.x() - 17 - 25 + menu->width(), corner.y() - 17 - 30 - menu->height()));

    QSignalSpy changed(m_form.get(), &MainForm::currentCompanyChanged);
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    SHOWN_CLICK(ShownWindow::click(rows.at(1)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Globals::instance().companies()->currentId(), 12);
    QCOMPARE(Globals::instance().options()->companyId(), QString("orbit-uid"));
    QTRY_VERIFY(menu.isNull() || !menu->isVisible());
    // The second company's start-up data and projects come in.
    QVERIFY(waitIdle());
    // The start-up data signs in the service's own account, and the consent
    // to screenshots is kept per account.
    const QString account = Globals::instance().options()->currentUser().email();
    QSettings().setValue(AppInitAPI::userGroup(account) + QStringLiteral("/agreeToScreenshot"),
                         true);

    // Back to the first company through the menu.
    QPointer<DropMenu> back = openCompanyMenu();
    QVERIFY(back);
    QVERIFY(QTest::qWaitForWindowExposed(back));
    SHOWN_CLICK(ShownWindow::click(back->findChildren<ClickableLabel *>().at(0)));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QCOMPARE(Globals::instance().options()->companyId(), QString("acme-uid"));
    QVERIFY(waitIdle());

    // While the timer runs the company cannot be switched.
    Globals::instance().tickets()->setFromJsonArray(jsonArray(kTasks));
    startTimer();
    QPointer<DropMenu> second = openCompanyMenu();
    QVERIFY(second);
    for (ClickableLabel *row : second->findChildren<ClickableLabel *>())
        QVERIFY(!row->isEnabled());
    second->close();

    // One company: no button.
    Globals::instance().companies()->setFromJsonArray(QJsonArray {jsonArray(kCompanies).first()});
    QVERIFY(button->isHidden());
}

// The company menu opened by a click on the shown company switch; null when
// the click did not reach it or no menu opened.
QPointer<DropMenu> TestMainFormSession::openCompanyMenu()
{
    auto *button = find<ClickableLabel>("companyChangeLabel");
    QPointer<DropMenu> shown;
    if (!ShownWindow::click(button).isEmpty())
        return shown;
    for (DropMenu *candidate : button->findChildren<DropMenu *>())
        if (candidate->isVisible())
            shown = candidate;
    return shown;
}

// A row of the company menu, picked with clicks on the shown window: empty
// when it was, else why not.
QString TestMainFormSession::pickCompany(int row)
{
    QPointer<DropMenu> menu = openCompanyMenu();
    if (!menu || !QTest::qWaitForWindowExposed(menu))
        return QStringLiteral("the company menu did not open");
    const QList<ClickableLabel *> rows = menu->findChildren<ClickableLabel *>();
    if (row >= rows.size())
        return QStringLiteral("the company menu has no row %1").arg(row);
    return ShownWindow::click(rows.at(row));
}

// The paths of the requests the service has not answered yet, sorted.
QStringList TestMainFormSession::unanswered()
{
    QStringList open;
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject request = value.toObject();
        const QString path = request.value("path").toString();
        if (!path.startsWith("/socket.io") && !request.contains("answeredAt")
            && !request.contains("cutAt"))
            open << path;
    }
    open.sort();
    return open;
}

// Company 12 picked, then 11 before 12's start-up and projects replies have
// come: when they come, nothing of 12 lands under 11. Its projects are not
// shown or cached as 11's, no request of 11 names them, and 11 stays the
// company the requests are sent for.
void TestMainFormSession::lateRepliesOfTheCompanyLeft()
{
    m_form->resize(m_form->minimumSize());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(waitIdle());
    // 12's start-up and projects replies wait until released; so does the
    // projects reply that follows them, to look at what 12's left behind.
    QVERIFY(m_service.script(QJsonArray {
        QJsonObject {{"method", "GET"}, {"path", "/projects"}, {"pass", true}, {"hold", "orbit"}},
        QJsonObject {{"method", "GET"}, {"path", "/auth/init"}, {"pass", true}, {"hold", "orbit"}},
        QJsonObject {{"method", "GET"}, {"path", "/projects"}, {"pass", true}, {"hold", "acme"}}}));
    const QList<int> orbitProjects {251, 252};
    const auto orbitIn = [&orbitProjects](const QList<int> &ids) {
        return holdsAny(ids, orbitProjects);
    };
    const auto shownIds = [] {
        return idsOf(Globals::instance().projects());
    };
    const auto cachedIds = [] {
        QList<int> ids;
        const QVariantMap cached
            = CacheStorage::instance().getData(CacheStorage::Projects, "11").toMap();
        for (const QVariant &project : cached.value("list").toList())
            ids << project.toMap().value("id").toInt();
        return ids;
    };
    const ShownUnder shownUnder11(Globals::instance().projects(), 11);

    SHOWN_CLICK(pickCompany(1));
    QCOMPARE(Globals::instance().companies()->currentId(), 12);
    // Only 12's two held calls are left on the wire.
    QTRY_COMPARE_WITH_TIMEOUT(unanswered(), QStringList({"/auth/init", "/projects"}), 10000);
    QVERIFY(m_service.clearRequests());

    SHOWN_CLICK(pickCompany(0));
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QCOMPARE(Globals::instance().options()->companyId(), QString("acme-uid"));
    QCOMPARE(m_service.release("orbit"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!appInitApi().isBusy(), 10000);
    // 11's own projects call is on its way, held; nothing else is.
    QTRY_COMPARE_WITH_TIMEOUT(unanswered(), QStringList({"/projects"}), 10000);

    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QVERIFY2(!orbitIn(shownIds()), qPrintable(QTest::toString(shownIds())));
    QVERIFY2(!orbitIn(cachedIds()), qPrintable(QTest::toString(cachedIds())));
    QVERIFY(find<QStackedWidget>("ticketsStackedWidget")->currentWidget()->objectName()
            != QStringLiteral("joinProjectNotificationPage"));

    QCOMPARE(m_service.release("acme"), 1);
    QVERIFY(waitIdle());
    QTRY_VERIFY_WITH_TIMEOUT(unanswered().isEmpty(), 10000);
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QVERIFY(!shownIds().isEmpty());
    QVERIFY2(!orbitIn(shownIds()), qPrintable(QTest::toString(shownIds())));
    QVERIFY2(!orbitIn(cachedIds()), qPrintable(QTest::toString(cachedIds())));
    for (const QList<int> &ids : shownUnder11.lists)
        QVERIFY2(!orbitIn(ids), qPrintable(QTest::toString(ids)));
    QVERIFY(find<QStackedWidget>("ticketsStackedWidget")->currentWidget()->objectName()
            != QStringLiteral("joinProjectNotificationPage"));
    // Every request sent since 11 was picked is 11's and names none of 12's
    // projects.
    const QJsonArray sent = m_service.requests();
    QVERIFY(!sent.isEmpty());
    for (const QJsonValue &value : sent) {
        const QJsonObject request = value.toObject();
        if (request.value("path").toString().startsWith("/socket.io"))
            continue;
        const QString what = request.value("path").toString() + QLatin1Char('?')
            + QUrl::fromPercentEncoding(request.value("query").toString().toUtf8());
        QCOMPARE(FakeService::header(request, "Client-Company"), QByteArray("acme-uid"));
        QVERIFY2(!what.contains(QRegularExpression("id_project\\]?=25[12]\\b")), qPrintable(what));
    }
}

// Company 12 picked, its first project's tasks asked for, then 11 picked
// before they have come: when they come, none of them is shown as 11's.
void TestMainFormSession::lateTasksOfTheCompanyLeft()
{
    m_form->resize(m_form->minimumSize());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(waitIdle());
    QVERIFY(m_service.script(
        QJsonObject {{"method", "GET"}, {"path", "/issues"}, {"pass", true}, {"hold", "orbit"}}));
    const QList<int> orbitTasks {351, 352, 353};
    const auto shownIds = [] {
        return idsOf(Globals::instance().tickets());
    };
    const ShownUnder shownUnder11(Globals::instance().tickets(), 11);

    SHOWN_CLICK(pickCompany(1));
    QCOMPARE(Globals::instance().companies()->currentId(), 12);
    // 12's projects came, its first project is current and its tasks are held.
    QTRY_COMPARE_WITH_TIMEOUT(unanswered(), QStringList({"/issues"}), 10000);
    QVERIFY(m_service.clearRequests());
    SHOWN_CLICK(pickCompany(0));
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QCOMPARE(m_service.release("orbit"), 1);
    QVERIFY(waitIdle());
    QTRY_VERIFY_WITH_TIMEOUT(unanswered().isEmpty(), 10000);

    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QVERIFY2(!holdsAny(shownIds(), orbitTasks), qPrintable(QTest::toString(shownIds())));
    for (const QList<int> &ids : shownUnder11.lists)
        QVERIFY2(!holdsAny(ids, orbitTasks), qPrintable(QTest::toString(ids)));
    for (const QJsonValue &value : m_service.requests()) {
        const QJsonObject request = value.toObject();
        if (!request.value("path").toString().startsWith("/socket.io"))
            QCOMPARE(FakeService::header(request, "Client-Company"), QByteArray("acme-uid"));
    }
}

// A to B and back: A's filters, project and last page come back from the
// cache before the service answers.
void TestMainFormSession::companySwitchRestoresTheCompanysState()
{
    EntityCollection *tickets = Globals::instance().tickets();
    m_form->setCurrentProject(201);
    QVERIFY(waitIdle());
    find<ComboBox>("ticketFilter")->setCurrentIndex(0);
    find<ComboBox>("assigneeFilter")->setCurrentIndex(1);
    m_form->onFiltersChanged();
    QVERIFY(waitIdle());
    const int shownInA = tickets->constList().size();
    QVERIFY(shownInA > 0);
    const int firstInA = tickets->idAt(0);

    // Nothing answers from now on.
    QVERIFY(Service::setApiBaseUrl(unreachableUrl()));
    LogCapture log;
    QSignalSpy changed(m_form.get(), &MainForm::currentCompanyChanged);
    m_form->setCurrentCompanyInGui(12);
    QCOMPARE(Globals::instance().companies()->currentId(), 12);
    QCOMPARE(find<ComboBox>("ticketFilter")->currentIndex(), 1);
    QCOMPARE(find<ComboBox>("assigneeFilter")->currentIndex(), 0);
    QCOMPARE(Globals::instance().projects()->currentId(), -1);
    QCOMPARE(tickets->constList().size(), 0);

    m_form->setCurrentCompanyInGui(11);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(find<ComboBox>("ticketFilter")->currentIndex(), 0);
    QCOMPARE(find<ComboBox>("assigneeFilter")->currentIndex(), 1);
    QCOMPARE(Globals::instance().projects()->currentId(), 201);
    QCOMPARE(tickets->constList().size(), shownInA);
    QCOMPARE(tickets->idAt(0), firstInA);
    QVERIFY(log.contains("MainForm: company cache restored in"));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
}

void TestMainFormSession::updateNotice()
{
    m_form->resize(m_form->minimumSize());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QSignalSpy founded(m_form.get(), &MainForm::updateFounded);
    QSignalSpy start(m_form.get(), &MainForm::startUpdate);
    m_form->onUpdateFound();
    m_form->onUpdateFound();
    QCOMPARE(founded.count(), 2);
    QList<ClickableLabel *> notices = m_form->findChildren<ClickableLabel *>("notificationBar");
    QCOMPARE(notices.size(), 1);
    ClickableLabel *notice = notices.first();
    QCOMPARE(notice->text(), QString("New version of Tavo is available. Click here to update"));
    QVERIFY(notice->isVisible());
    // Centred at the bottom (no main window: the form's own size).
    const QSize hint = notice->sizeHint();
    QCOMPARE(notice->geometry(),
             QRect(QPoint((m_form->width() - 1) / 2 - (hint.width() - 1) / 2,
                          m_form->height() - hint.height()),
                   hint));
    const QImage picture = keepPicture(*m_form, "tst_mainformsession", "update-notice");
    // Above the text in the middle (the corners are rounded).
    QCOMPARE(QColor(picture.pixel(notice->geometry().topLeft() + QPoint(hint.width() / 2, 3))),
             QColor(0x54, 0x54, 0x54));
    // It follows the form's size.
    m_form->resize(m_form->width() + 100, m_form->height() + 40);
    QTRY_COMPARE(notice->y(), m_form->height() - hint.height());
    QTest::mouseClick(notice, Qt::LeftButton);
    QCOMPARE(start.count(), 1);

    QPointer<ClickableLabel> gone(notice);
    m_form->onUpdateNotFound();
    QVERIFY(gone.isNull());
}

// Filters, project and the page of tasks shown come back at the next
// sign-in, before the service is asked anything.
void TestMainFormSession::cacheAcrossSignIns()
{
    EntityCollection *tickets = Globals::instance().tickets();
    m_form->setCurrentProject(203);
    QVERIFY(waitIdle());
    find<ComboBox>("ticketFilter")->setCurrentIndex(2);
    find<ComboBox>("assigneeFilter")->setCurrentIndex(1);
    m_form->onFiltersChanged();
    QVERIFY(waitIdle());
    auto *list = m_form->findChild<TicketsAPI *>();
    QVERIFY(list);
    list->sendNextPage();
    QVERIFY(waitIdle());
    QCOMPARE(list->currentPage(), 2);
    const int shown = tickets->constList().size();
    QVERIFY(shown > 0);
    const int first = tickets->idAt(0);
    m_form.reset();

    // Signed out: the lists are emptied as sign-out does.
    Globals &globals = Globals::instance();
    globals.projects()->fromVariant(QVariantMap());
    tickets->fromVariant(QVariantMap());
    globals.companies()->fromVariant(QVariantMap());
    QVERIFY(Service::setApiBaseUrl(unreachableUrl()));
    LogCapture log;
    m_form = std::make_unique<MainForm>(&appInitApi(), &newEventApi(), m_email, nullptr,
                                        engineClocks());
    QCOMPARE(Globals::instance().companies()->currentId(), 11);
    QCOMPARE(Globals::instance().projects()->currentId(), 203);
    QCOMPARE(find<ComboBox>("ticketFilter")->currentIndex(), 2);
    QCOMPARE(find<ComboBox>("assigneeFilter")->currentIndex(), 1);
    QCOMPARE(tickets->constList().size(), shown);
    QCOMPARE(tickets->idAt(0), first);
    QVERIFY(log.contains("MainForm: cached data loaded in"));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
}

QTEST_MAIN(TestMainFormSession)
#include "tst_mainformsession.moc"
