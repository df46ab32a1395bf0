// The built program tracking a timer against the fake service while faults
// come at random points, with a seed that is printed: the program killed
// (SIGKILL) and started again, the service dropping connections, slow,
// answering 500, garbled 200s, 400 and 422, a timer deleted on the service
// (404 for what follows), the user stopping and starting. The engine's
// clocks run fast (TAVO_TEST_ENGINE_CLOCK), so a tracked minute takes a few
// seconds. At the end SoakLedger compares what the program stored with what
// the service holds.
//
// TAVO_SOAK_CYCLES (default 8: each fault once), TAVO_SOAK_SEED (default a fixed one) and
// TAVO_SOAK_RATE (default 6) set the run; the long run for the figures is
// this program with TAVO_SOAK_CYCLES=200.

#include "artefacts.h"
#include "entities/requests/appinitapi.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "soakledger.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <csignal>

namespace {

const QString kTest = QStringLiteral("tst_soak");
// The engine's wall clock of the first run: a morning, far from midnight.
const QDateTime kVirtualStart(QDate(2026, 3, 10), QTime(6, 0), Qt::UTC);
const QStringList kTimerPaths {"/timers", "/timers/change-dta-end", "/timers-activity-input/create",
                               "/timers-screens/create"};

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

QString methodOf(const QString &path)
{
    return path == QLatin1String("/timers/change-dta-end") ? QStringLiteral("PUT")
                                                           : QStringLiteral("POST");
}

int rowsLeft(const QString &path)
{
    const QString name = QUuid::createUuid().toString();
    int left = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM actions)"
                                          " + (SELECT COUNT(*) FROM running_timer)"))
                && query.next())
                left = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return left;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void faultsNeverLoseOrDoubleTime();

private:
    void keepRun();
    bool launch(bool first);
    bool findAndStart(bool first);
    bool killAndRestart();
    void injectFault(int kind);
    void work(int seconds);
    QString databasePath() const;
    int currentTimerId();
    QString step(const QString &what) const;

    FakeService m_service;
    TavoProcess m_tavo;
    RoadWindow m_road;
    QRandomGenerator m_random;
    int m_rate = 6;
    int m_cycle = 0;
    int m_kills = 0;
    QStringList m_faults;
    QSet<int> m_deleted;
    // When each run after a kill began: every request of the killed run
    // had reached the service by then.
    QList<qint64> m_restartsAtMs;
    QDateTime m_launchVirtual;
    QElapsedTimer m_sinceLaunch;
    quint32 m_seed = 0;
};

void TestSoak::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    // A screenshot every five minutes of the engine's time.
    QVERIFY(MainRoad::seed(m_service, 300));
}

void TestSoak::cleanup()
{
    keepRun();
    m_tavo.stop();
}

// What a failing run needs to be read again, named by its seed: the
// program's log over every start of the run (its rotated parts, oldest
// first), the requests the service read (with how each was answered, bodies
// shortened) and the actions it took, in order.
void TestSoak::keepRun()
{
    m_tavo.keepLog(kTest);
    const auto keep = [&](const QString &name, const QByteArray &content) {
        QFile out(artefactPath(kTest, QStringLiteral("%1-%2").arg(m_seed).arg(name)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qWarning().noquote() << "soak: cannot keep" << out.fileName() << out.errorString();
        out.write(content);
    };
    QByteArray log;
    for (int part = 3; part >= 0; --part) {
        QFile file(
            m_tavo.dataFolder()
            + (part ? QStringLiteral("/logs.%1.txt").arg(part) : QStringLiteral("/logs.txt")));
        if (file.open(QIODevice::ReadOnly))
            log += file.readAll();
    }
    keep(QStringLiteral("program.log"), log);
    QJsonArray requests;
    for (const QJsonValue &value : m_service.requests()) {
        QJsonObject request = value.toObject();
        request.remove(QStringLiteral("bodyBase64"));
        request.remove(QStringLiteral("headers"));
        request.insert(QStringLiteral("body"),
                       request.value(QStringLiteral("body")).toString().left(300));
        requests.append(request);
    }
    keep(QStringLiteral("requests.json"), QJsonDocument(requests).toJson());
    const QJsonValue timerLog = m_service.data()
                                    .value(QStringLiteral("stored"))
                                    .toObject()
                                    .value(QStringLiteral("timerLog"));
    keep(QStringLiteral("timerlog.json"), QJsonDocument(timerLog.toArray()).toJson());
}

QString TestSoak::step(const QString &what) const
{
    return QStringLiteral("%1-%2.png").arg(m_cycle, 3, 10, QLatin1Char('0')).arg(what);
}

QString TestSoak::databasePath() const
{
    const QDir folder(m_tavo.dataFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.db")}, QDir::Files)) {
        if (name.contains(QLatin1String("example")))
            return folder.filePath(name);
    }
    return QString();
}

bool TestSoak::launch(bool first)
{
    // Later than anything the last run's engine can have reached.
    m_launchVirtual = first ? kVirtualStart
                            : m_launchVirtual.addMSecs(m_sinceLaunch.elapsed() * m_rate + 120000);
    m_tavo.setEnvironment(
        QStringLiteral("TAVO_TEST_ENGINE_CLOCK"),
        QStringLiteral("%1,%2").arg(m_rate).arg(m_launchVirtual.toMSecsSinceEpoch()));
    m_sinceLaunch.start();
    if (first)
        return m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(),
                            m_service.socketUrl(), m_service.caFile());
    return m_tavo.restart();
}

bool TestSoak::findAndStart(bool first)
{
    if (first) {
        // Signed in once and ended: the program holds its database for
        // itself while it runs, so the recording goes in now.
        QString error;
        if (!m_road.signIn(m_tavo, kTest) || !m_road.find(m_tavo, kTest))
            return false;
        m_tavo.stop();
        if (!SoakLedger::recordInto(databasePath(), &error)) {
            qWarning().noquote() << "soak: cannot record the program's rows:" << error;
            return false;
        }
        // The screenshot consent is another test's; given here as the
        // consent page leaves it.
        QSettings settings(m_tavo.dataFolder()
                               + QStringLiteral("/../../../XDG_CONFIG_HOME/"
                                                "Vantoral/Tavo.conf"),
                           QSettings::IniFormat);
        settings.setValue(AppInitAPI::userGroup(QStringLiteral("ada@example.test"))
                              + QStringLiteral("/agreeToScreenshot"),
                          true);
        settings.sync();
        if (!m_tavo.restart())
            return false;
    }
    if (!m_road.find(m_tavo, kTest))
        return false;
    QVector<QRect> cards;
    if (!m_road.waitForCards(3, step("cards"), &cards)
        || !m_road.pickTask(cards.first(), step("task")))
        return false;
    return m_road.start(step("running"));
}

bool TestSoak::killAndRestart()
{
    const qint64 main = m_tavo.mainPid();
    if (main <= 0 || ::kill(pid_t(main), SIGKILL) != 0)
        return false;
    ++m_kills;
    m_tavo.stop();
    m_service.settleClients(10000);
    m_restartsAtMs << QDateTime::currentMSecsSinceEpoch();
    return launch(false) && findAndStart(false);
}

int TestSoak::currentTimerId()
{
    const QJsonArray starts = MainRoad::timerLog(m_service, QStringLiteral("start"));
    return starts.isEmpty() ? -1 : starts.last().toObject().value("id_timer").toInt();
}

// Moves the pointer now and then (no idle question) while the engine runs.
void TestSoak::work(int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        TavoProcess::xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                              QString::number(i % 2 ? 7 : -7), QStringLiteral("3")});
        QTest::qWait(1000);
    }
}

void TestSoak::injectFault(int kind)
{
    const QString path = kTimerPaths.at(m_random.bounded(kTimerPaths.size()));
    const QJsonObject error {{"name", "Error"}, {"message", "soak"}};
    switch (kind) {
    case 0:
        m_faults << QStringLiteral("kill");
        QVERIFY2(killAndRestart(), qPrintable(m_road.errorString() + m_tavo.errorString()));
        return;
    case 1: {
        const int ms = 1000 + m_random.bounded(4000);
        m_faults << QStringLiteral("outage %1 ms").arg(ms);
        QVERIFY(m_service.script(QJsonObject {{"path", "/timers*"}, {"drop", true}, {"times", 0}}));
        work(ms / 1000);
        QVERIFY(m_service.clearScripts());
        return;
    }
    case 2:
        m_faults << QStringLiteral("slow ") + path;
        QVERIFY(m_service.script(QJsonObject {{"method", methodOf(path)},
                                              {"path", path},
                                              {"pass", true},
                                              {"delayMs", 2000 + m_random.bounded(10000)}}));
        return;
    case 3:
        m_faults << QStringLiteral("500 ") + path;
        QVERIFY(m_service.script(QJsonObject {{"method", methodOf(path)},
                                              {"path", path},
                                              {"status", 500},
                                              {"times", 1 + m_random.bounded(3)},
                                              {"json", error}}));
        return;
    case 4: {
        const int status = m_random.bounded(2) ? 400 : 422;
        m_faults << QStringLiteral("%1 ").arg(status) + path;
        QVERIFY(m_service.script(QJsonObject {{"method", methodOf(path)},
                                              {"path", path},
                                              {"status", status},
                                              {"times", 1 + m_random.bounded(3)},
                                              {"json", error}}));
        return;
    }
    case 5: {
        // The start is made on the service, its reply garbled or cut.
        const bool garble = m_random.bounded(2);
        m_faults << (garble ? QStringLiteral("garbled start") : QStringLiteral("start cut"));
        QVERIFY(m_service.script(QJsonObject {{"method", "POST"},
                                              {"path", "/timers"},
                                              {"pass", true},
                                              {garble ? "garble" : "dropReply", true}}));
        if (m_road.isRunning())
            QVERIFY2(m_road.stop(step("stopped")), qPrintable(m_road.errorString()));
        QVERIFY2(m_road.start(step("running")), qPrintable(m_road.errorString()));
        return;
    }
    case 6: {
        const int timer = currentTimerId();
        if (timer > 0 && !m_deleted.contains(timer) && m_service.deleteTimer(timer)) {
            m_faults << QStringLiteral("timer %1 deleted").arg(timer);
            m_deleted.insert(timer);
        } else {
            m_faults << QStringLiteral("no timer to delete");
        }
        return;
    }
    case 7:
        m_faults << QStringLiteral("stop and start");
        if (m_road.isRunning())
            QVERIFY2(m_road.stop(step("stopped")), qPrintable(m_road.errorString()));
        work(1);
        QVERIFY2(m_road.start(step("running")), qPrintable(m_road.errorString()));
        return;
    default: {
        // Refused for long enough to be set aside (five refusals over five
        // minutes of the engine's time), then taken again.
        m_faults << QStringLiteral("422 kept on ") + path;
        QVERIFY(m_service.script(QJsonObject {{"method", methodOf(path)},
                                              {"path", path},
                                              {"status", 422},
                                              {"times", 0},
                                              {"json", error}}));
        work(300 / m_rate + 20);
        QVERIFY(m_service.clearScripts());
        return;
    }
    }
}

void TestSoak::faultsNeverLoseOrDoubleTime()
{
    const int cycles = envInt("TAVO_SOAK_CYCLES", 8);
    const quint32 seed = quint32(envInt("TAVO_SOAK_SEED", 20261228));
    m_seed = seed;
    m_rate = envInt("TAVO_SOAK_RATE", 6);
    m_random.seed(seed);
    qInfo().noquote() << "soak: seed" << seed << "cycles" << cycles << "clock rate" << m_rate;

    QVERIFY2(launch(true), qPrintable(m_tavo.errorString()));
    QVERIFY2(findAndStart(true), qPrintable(m_road.errorString()));
    // A short run takes each of these once, in the seed's order; a long one
    // draws them, and keeps a refusal up until rows are set aside now and
    // then.
    QList<int> kinds {0, 5, 4, 3, 1, 6, 7, 2};
    std::shuffle(kinds.begin(), kinds.end(), m_random);
    // The long run's draw: the faults that cost little come more often.
    const QList<int> drawn {0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7};
    // A time limit of the long run (seconds; 0: none): the cycles stop
    // there, and the figures say how many ran.
    const int budgetS = envInt("TAVO_SOAK_BUDGET_S", 0);
    QElapsedTimer running;
    running.start();
    const bool isShort = cycles < 20;
    for (m_cycle = 1; m_cycle <= cycles; ++m_cycle) {
        if (budgetS > 0 && running.elapsed() > budgetS * 1000LL) {
            qInfo().noquote() << "soak: time limit reached after" << m_cycle - 1 << "cycles";
            break;
        }
        // A short run works long enough between its faults for minutes.
        work(isShort ? 7 + m_random.bounded(5) : 1 + m_random.bounded(3));
        if (isShort)
            injectFault(kinds.at((m_cycle - 1) % kinds.size()));
        else
            injectFault(m_cycle % 40 == 20 ? 8 : drawn.at(m_random.bounded(drawn.size())));
        if (QTest::currentTestFailed())
            break;
        qInfo().noquote() << "soak: cycle" << m_cycle << m_faults.last();
        // The engine may have stopped by itself (a frozen loop seen as a
        // suspend): the person starts it again.
        if (!m_road.isRunning())
            QVERIFY2(m_road.start(step("running")), qPrintable(m_road.errorString()));
    }
    QVERIFY(!QTest::currentTestFailed());

    // The end: the service answers again, the person stops, the queue drains.
    QVERIFY(m_service.clearScripts());
    work(2);
    // Drained: the queue ran empty after the stop (counted before it: the
    // stop may be delivered before the click returns), and the service has
    // it.
    const int finished = m_tavo.log().count("actions queue finished");
    const bool stopping = m_road.isRunning();
    if (stopping)
        QVERIFY2(m_road.stop(step("end")), qPrintable(m_road.errorString()));
    const int last = currentTimerId();
    const auto stopped = [&] {
        for (const QJsonValue &stop : MainRoad::timerLog(m_service, QStringLiteral("stop")))
            if (stop.toObject().value("id_timer").toInt() == last)
                return true;
        return m_deleted.contains(last);
    };
    QElapsedTimer draining;
    draining.start();
    while (
        draining.elapsed() < 120000
        && ((stopping && m_tavo.log().count("actions queue finished") <= finished) || !stopped()))
        QTest::qWait(1000);
    QTest::qWait(2000);
    keepRun();
    m_tavo.stop();
    const int left = rowsLeft(databasePath());

    SoakLedger ledger;
    const bool clean = ledger.check(databasePath(), m_service.data(), m_service.requests(),
                                    m_deleted, m_restartsAtMs);
    const int ran = qMin(m_cycle, cycles + 1) - 1;
    const QString figures = QStringLiteral("seed %1, cycles %2, kills %3, clock rate %4: %5")
                                .arg(seed)
                                .arg(ran)
                                .arg(m_kills)
                                .arg(m_rate)
                                .arg(ledger.summary());
    qInfo().noquote() << "soak:" << figures;
    QFile out(artefactPath(kTest, QStringLiteral("figures-%1.txt").arg(seed)));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        out.write(
            (figures + "\n" + m_faults.join("\n") + "\n" + ledger.problems().join("\n")).toUtf8());
    QVERIFY2(clean, qPrintable(ledger.problems().mid(0, 20).join("\n")));
    QCOMPARE(left, 0);
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
