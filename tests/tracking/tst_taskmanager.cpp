#include "core/texthelpers.h"
#include "entities/cachestorage.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "logcapture.h"
#include "servicecall.h"
#include "tracking/task.h"
#include "tracking/taskmanager.h"
#include "tracking/timer.h"

#include <QCryptographicHash>

#include <algorithm>
#include <memory>

using namespace servicecall;

namespace {

const QString kAcme = QStringLiteral("acme-uid");
const QString kOrbit = QStringLiteral("orbit-uid");

} // namespace

class TestTaskManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findOrCreate();
    void bothIdsMissing();
    void perCompany();
    void newTaskFilledFromTicketOrModel();
    void taskForTicketRefreshes();
    void recentTasks();
    void taskForProject();
    void recentListLimit();
    void touchOnlyMoves();
    void toVariantLeavesOut();
    void fromVariant();
    void persistsInTheCache();
    void monthStart_data();
    void monthStart();
    void pullNeedsANoteHash();
    void pullTicketTask();
    void pullProjectTask();
    void pullEmptyReply();
    void pullFailures_data();
    void pullFailures();
    void createdTimer_data();
    void createdTimer();

private:
    Ticket *addTicket(const QJsonObject &json);
    // The stats requests the service saw, as decoded query items.
    QList<QList<QPair<QString, QString>>> statsQueries();
    // Waits for n emissions of taskUpdated.
    bool waitUpdated(QSignalSpy &spy, int n);

    FakeService m_service;
    EntityCollection *m_companies = nullptr;
    EntityCollection *m_projects = nullptr;
    EntityCollection *m_tickets = nullptr;
    std::unique_ptr<TaskManager> m_manager;
};

void TestTaskManager::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestTaskManager::init()
{
    Globals::instance().options()->setCompanyId(kAcme);
    Globals::instance().options()->setTimezoneOffset(60);
    m_companies = new EntityCollection(newCompany, this);
    m_companies->setFromJsonArray(
        QJsonDocument::fromJson(
            R"([{"id": 11, "uid": "acme-uid"}, {"id": 12, "uid": "orbit-uid"}])")
            .array());
    m_projects = new EntityCollection(newProject, this);
    m_projects->setFromJsonArray(
        QJsonDocument::fromJson(R"([{"id": 201}, {"id": 202}, {"id": 12}])").array());
    m_tickets = new EntityCollection(newTicket, this);
    m_manager = std::make_unique<TaskManager>(m_companies, m_projects, m_tickets);
    m_service.clearRequests();
}

void TestTaskManager::cleanup()
{
    m_manager.reset();
    delete m_companies;
    delete m_projects;
    delete m_tickets;
}

Ticket *TestTaskManager::addTicket(const QJsonObject &json)
{
    m_tickets->appendFromJsonObject(json);
    return qobject_cast<Ticket *>(m_tickets->constList().last());
}

QList<QList<QPair<QString, QString>>> TestTaskManager::statsQueries()
{
    QList<QList<QPair<QString, QString>>> result;
    for (const QJsonValue &request : m_service.requests()) {
        if (request.toObject().value("path").toString() == QLatin1String("/timers/issues-stats"))
            result.append(queryItems(request.toObject()));
    }
    // A task's two pulls go out at once and may reach the service in either
    // order: the plain one is listed before the one of bug work.
    const auto isBugPull = [](const QList<QPair<QString, QString>> &items) {
        return std::any_of(items.begin(), items.end(), [](const QPair<QString, QString> &item) {
            return item.first == QLatin1String("filters[is_bug]");
        });
    };
    std::stable_sort(result.begin(), result.end(),
                     [&](const auto &a, const auto &b) { return !isBugPull(a) && isBugPull(b); });
    return result;
}

bool TestTaskManager::waitUpdated(QSignalSpy &spy, int n)
{
    return QTest::qWaitFor([&] { return spy.count() >= n; }, 10000);
}

void TestTaskManager::findOrCreate()
{
    bool created = false;
    Task *task = m_manager->getTask(&created, 201, 301, QStringLiteral("Note"));
    QVERIFY(created);
    QCOMPARE(m_manager->getTask(&created, 201, 301, QStringLiteral("Note")), task);
    QVERIFY(!created);
    QVERIFY(m_manager->getTask(&created, 201, 301, QStringLiteral("note")) != task);
    QVERIFY(created);
    QCOMPARE(m_manager->getTask(&created, 201, 301, QStringLiteral("Note"), kAcme), task);
}

void TestTaskManager::bothIdsMissing()
{
    LogCapture log;
    bool created = true;
    QVERIFY(!m_manager->getTask(&created, -1, -1, QStringLiteral("x")));
    QVERIFY(!created);
    QVERIFY(!m_manager->taskFor(-1, -1, QStringLiteral("x")));
    QVERIFY(log.contains(
        QStringLiteral("Warning: QTaskManager::getTask projectId == -1 and ticketId == -1")));
    Ticket none;
    QVERIFY(!m_manager->getTaskForTicket(&none));
    QVERIFY(!m_manager->getTaskForTicket(nullptr));
}

void TestTaskManager::perCompany()
{
    Task *acme = m_manager->taskFor(201, -1, QStringLiteral("n"));
    Globals::instance().options()->setCompanyId(kOrbit);
    Task *orbit = m_manager->taskFor(201, -1, QStringLiteral("n"));
    QVERIFY(orbit != acme);
    bool created = true;
    QCOMPARE(m_manager->getTask(&created, 201, -1, QStringLiteral("n"), kAcme), acme);
    QVERIFY(!created);
}

void TestTaskManager::newTaskFilledFromTicketOrModel()
{
    addTicket(QJsonObject {{"id", 301},
                           {"id_project", 201},
                           {"number", 7},
                           {"name", "Landing"},
                           {"is_bug", true},
                           {"spent_time", 90},
                           {"description", "About"}});
    Task *task = m_manager->taskFor(201, 301, QStringLiteral("Landing"));
    QCOMPARE(task->ticketNum(), 7);
    QCOMPARE(task->spentTime(), 90);
    QVERIFY(task->isBug());

    // With a model the ticket is not read; the model's details are copied.
    Task *derived = m_manager->taskFor(201, 301, QStringLiteral("Landing (x)"), task);
    QCOMPARE(derived->ticketNum(), 7);
    QCOMPARE(derived->description(), QStringLiteral("About"));
    QCOMPARE(derived->spentTime(), 0);
    // An existing task comes back unchanged.
    task->setSpentTime(5);
    QCOMPARE(m_manager->taskFor(201, 301, QStringLiteral("Landing"))->spentTime(), 5);
}

void TestTaskManager::taskForTicketRefreshes()
{
    Ticket *ticket = addTicket(
        QJsonObject {{"id", 301}, {"id_project", 201}, {"name", "Landing"}, {"spent_time", 10}});
    Task *task = m_manager->getTaskForTicket(ticket);
    task->setSpentTime(1);
    ticket->setSpentTime(20);
    QCOMPARE(m_manager->getTaskForTicket(ticket), task);
    QCOMPARE(task->spentTime(), 20);
    QCOMPARE(m_manager->ticket(301), ticket);
    QVERIFY(!m_manager->ticket(-1));
    QVERIFY(!m_manager->ticket(999));

    // By id, through the hub's tickets.
    EntityCollection *shared = Globals::instance().tickets();
    shared->setFromJsonArray(QJsonDocument::fromJson(R"([{"id": 302, "id_project": 201,
        "name": "Contact form", "number": 8}])")
                                 .array());
    QCOMPARE(m_manager->getTaskForTicketId(302)->note(), QStringLiteral("Contact form"));
    QVERIFY(!m_manager->getTaskForTicketId(303));
    shared->reset();
}

void TestTaskManager::recentTasks()
{
    QList<Task *> project201;
    for (int i = 0; i < 12; ++i) {
        Task *task = m_manager->taskFor(201, 400 + i, QStringLiteral("t%1").arg(i));
        m_manager->touchTask(task);
        project201.prepend(task);
    }
    Task *without = m_manager->taskFor(201, -1, TaskManager::withoutTaskNote());
    m_manager->touchTask(without);
    Task *other = m_manager->taskFor(202, -1, QStringLiteral("other"));
    m_manager->touchTask(other);

    const QList<Task *> all = m_manager->projectTasksList();
    QCOMPARE(all.size(), 10);
    QCOMPARE(all.at(0), other);
    QCOMPARE(all.at(1), without);
    QCOMPARE(m_manager->projectTasksList(201), project201.mid(0, 10));
    QCOMPARE(m_manager->projectTasksList(202), QList<Task *> {other});
    QVERIFY(m_manager->projectTasksList(999).isEmpty());
}

void TestTaskManager::taskForProject()
{
    QVERIFY(!m_manager->taskForProject());
    Task *made = m_manager->taskForProject(201);
    QCOMPARE(made->note(), TaskManager::withoutTaskNote());
    QCOMPARE(made->ticketId(), -1);
    QCOMPARE(m_manager->taskForProject(201), made); // created once
    QVERIFY(m_manager->projectTasksList().isEmpty()); // asking is no use

    Task *used = m_manager->taskFor(201, 301, QStringLiteral("x"));
    m_manager->touchTask(used);
    QCOMPARE(m_manager->taskForProject(201), used);
    QCOMPARE(m_manager->taskForProject(), used);
}

void TestTaskManager::recentListLimit()
{
    Task *older = m_manager->taskFor(202, -1, QStringLiteral("older"));
    m_manager->touchTask(older);
    QList<Task *> mine;
    for (int i = 0; i < 25; ++i) {
        Task *task = m_manager->taskFor(201, 500 + i, QStringLiteral("n"));
        task->addTrackedTime(1); // a timer stopped on it
        mine.prepend(task);
    }
    // Behind the first 20 entries only the other project's task is left.
    QList<Task *> expected = mine.mid(0, 20);
    expected.append(older);
    QCOMPARE(m_manager->projectTasksList(202), QList<Task *> {older});
    // projectTasksList shows 10; look at the whole list through the persisted form.
    QStringList keys;
    for (Task *task : expected)
        keys.append(task->taskKey());
    QCOMPARE(m_manager->toVariant().toMap().value("queues").toMap().value(kAcme).toStringList(),
             keys);

    // A new task of its own project drops it.
    m_manager->taskFor(202, -1, QStringLiteral("newer"))->addTrackedTime(1);
    const QStringList after
        = m_manager->toVariant().toMap().value("queues").toMap().value(kAcme).toStringList();
    QCOMPARE(after.size(), 21);
    QVERIFY(!after.contains(older->taskKey()));
}

void TestTaskManager::touchOnlyMoves()
{
    QList<Task *> tasks;
    for (int i = 0; i < 22; ++i) {
        tasks.append(m_manager->taskFor(201, 600 + i, QStringLiteral("n")));
        m_manager->touchTask(tasks.last());
    }
    QCOMPARE(m_manager->toVariant().toMap().value("queues").toMap().value(kAcme).toList().size(),
             20);
    Task *last = m_manager->taskFor(201, 602, QStringLiteral("n"));
    m_manager->touchTask(last);
    m_manager->touchTask(nullptr);
    const QVariantList queue
        = m_manager->toVariant().toMap().value("queues").toMap().value(kAcme).toList();
    QCOMPARE(queue.size(), 20);
    QCOMPARE(queue.first().toString(), last->taskKey());
}

void TestTaskManager::toVariantLeavesOut()
{
    Task *kept = m_manager->taskFor(201, -1, QStringLiteral("kept"));
    kept->setSpentTime(10);
    m_manager->touchTask(kept);
    m_manager->taskFor(201, -1, QStringLiteral("no seconds"));
    m_manager->taskFor(999, -1, QStringLiteral("project gone"))->setSpentTime(10);
    Globals::instance().options()->setCompanyId(kOrbit);
    // Another company: its project test does not apply.
    Task *orbit = m_manager->taskFor(999, -1, QStringLiteral("orbit"));
    orbit->setSpentTime(5);
    m_manager->taskFor(201, -1, QStringLiteral("orbit idle"));
    Globals::instance().options()->setCompanyId(QStringLiteral("gone-uid"));
    Task *gone = m_manager->taskFor(201, -1, QStringLiteral("gone"));
    gone->setSpentTime(10);
    m_manager->touchTask(gone);
    Globals::instance().options()->setCompanyId(kAcme);

    const QVariantMap map = m_manager->toVariant().toMap();
    const QVariantMap tasks = map.value("tasks").toMap();
    QCOMPARE(tasks.keys(), (QStringList {kAcme, kOrbit}));
    QCOMPARE(tasks.value(kAcme).toMap().keys(), QStringList {kept->taskKey()});
    QCOMPARE(tasks.value(kOrbit).toMap().keys(), QStringList {orbit->taskKey()});
    QCOMPARE(tasks.value(kAcme).toMap().value(kept->taskKey()), kept->toVariant());
    // Recent lists of every company.
    QCOMPARE(map.value("queues").toMap().keys(), (QStringList {kAcme, QStringLiteral("gone-uid")}));
}

void TestTaskManager::fromVariant()
{
    Task source(201, 301, QStringLiteral("a"), nullptr);
    source.setSpentTime(30);
    Task later(201, 301, QStringLiteral("a"), nullptr);
    later.setSpentTime(31);
    Task other(202, -1, QStringLiteral("b"), nullptr);
    other.setSpentTime(40);
    const QVariantMap stored {
        {"tasks",
         QVariantMap {{kAcme,
                       QVariantMap {{"stale-key", source.toVariant()},
                                    {"zz-same", later.toVariant()},
                                    {"other", other.toVariant()}}},
                      {kOrbit, QVariantMap()}}},
        {"queues",
         QVariantMap {{kAcme, QStringList {"unknown", other.taskKey(), source.taskKey()}},
                      {kOrbit, QStringList {source.taskKey()}}}},
    };
    Task *before = m_manager->taskFor(201, -1, QStringLiteral("held elsewhere"));
    m_manager->fromVariant(stored);
    QCOMPARE(before->note(), QStringLiteral("held elsewhere")); // still alive

    // Registered under the recomputed key; stale keys and unknown entries go.
    bool created = true;
    Task *a = m_manager->getTask(&created, 201, 301, QStringLiteral("a"));
    QVERIFY(!created);
    QCOMPARE(a->spentTime(), 31); // the later of two entries with one key
    QCOMPARE(m_manager->projectTasksList().size(), 2);
    QCOMPARE(m_manager->projectTasksList().at(1), a);
    m_manager->getTask(&created, 201, -1, QStringLiteral("held elsewhere"));
    QVERIFY(created);
    Globals::instance().options()->setCompanyId(kOrbit);
    QVERIFY(m_manager->projectTasksList().isEmpty()); // its key names no task there

    // Without queues the recent lists are empty.
    Globals::instance().options()->setCompanyId(kAcme);
    m_manager->fromVariant(QVariantMap {{"tasks", stored.value("tasks")}});
    QVERIFY(m_manager->projectTasksList().isEmpty());
    QCOMPARE(m_manager->getTask(&created, 202, -1, QStringLiteral("b"))->spentTime(), 40);
}

void TestTaskManager::persistsInTheCache()
{
    CacheStorage &cache = CacheStorage::instance();
    cache.initDb(QStringLiteral("tasks@example.test"));
    QVERIFY(cache.isOpen());
    Task *task = m_manager->taskFor(201, -1, QStringLiteral("kept"));
    task->addTrackedTime(75);
    cache.saveDataAsync(CacheStorage::TaskRegistry, m_manager->toVariant());
    cache.close();

    cache.initDb(QStringLiteral("tasks@example.test"));
    TaskManager restored(m_companies, m_projects, m_tickets);
    restored.fromVariant(cache.getData(CacheStorage::TaskRegistry));
    cache.close();
    QCOMPARE(restored.projectTasksList().size(), 1);
    QCOMPARE(restored.projectTasksList().first()->spentTime(), 75);
    QCOMPARE(restored.projectTasksList().first()->noteHash(), task->noteHash());
}

void TestTaskManager::monthStart_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("17 May at +3") << QDateTime({2024, 5, 17}, {12, 0}, Qt::UTC) << 3 * 3600
                                  << "2024-05-01T00:00:00";
    QTest::newRow("already June at +3")
        << QDateTime({2024, 5, 31}, {22, 30}, Qt::UTC) << 3 * 3600 << "2024-06-01T00:00:00";
    QTest::newRow("still May at -5")
        << QDateTime({2024, 6, 1}, {1, 0}, Qt::UTC) << -5 * 3600 << "2024-05-01T00:00:00";
    QTest::newRow("new year at +1")
        << QDateTime({2023, 12, 31}, {23, 30}, Qt::UTC) << 3600 << "2024-01-01T00:00:00";
}

void TestTaskManager::monthStart()
{
    QFETCH(QDateTime, now);
    QFETCH(int, offset);
    QFETCH(QString, text);
    const QDateTime start = TaskManager::monthStartAt(now, offset);
    QCOMPARE(toIsoString(start), text);
    QCOMPARE(start.offsetFromUtc(), offset);
}

void TestTaskManager::pullNeedsANoteHash()
{
    Task *task = m_manager->taskFor(201, -1, QStringLiteral("x"));
    task->setNoteHash(QString());
    QSignalSpy updated(m_manager.get(), &TaskManager::taskUpdated);
    m_manager->pullSpentTime(task);
    m_manager->pullSpentTime(nullptr);
    QTest::qWait(200);
    QCOMPARE(updated.count(), 0);
    QVERIFY(statsQueries().isEmpty());
}

void TestTaskManager::pullTicketTask()
{
    // The service holds 1200 + 600 seconds (600 of them bug work) on task
    // 301 of project 201, under the note hash of an empty note.
    Ticket *ticket = addTicket(
        QJsonObject {{"id", 301}, {"id_project", 201}, {"number", 7}, {"name", "Landing page"}});
    Task *task = m_manager->getTaskForTicket(ticket);
    QSignalSpy updated(m_manager.get(), &TaskManager::taskUpdated);
    LogCapture log;
    task->reload();
    QVERIFY(waitUpdated(updated, 2));
    QCOMPARE(task->spentTime(), 1800);
    QCOMPARE(task->bugTime(), 600);
    QCOMPARE(updated.at(0).at(0).value<Task *>(), task);
    const QString hash = noteHashOf(201, 301, QString());
    using Items = QList<QPair<QString, QString>>;
    QCOMPARE(statsQueries(),
             (QList<Items> {
                 {{"per-page", "1000"}, {"page", "1"}, {"filters[note_hash]", hash}, {"sort", ""}},
                 {{"per-page", "1000"},
                  {"page", "1"},
                  {"filters[is_bug]", "1"},
                  {"filters[note_hash]", hash},
                  {"sort", ""}}}));
    QVERIFY(log.contains(QStringLiteral("pulled ticket #7 task from API 1800 seconds")));
    QVERIFY(log.contains(
        QStringLiteral("pulled ticket #7 task from API filters[is_bug]=1 600 seconds")));
}

void TestTaskManager::pullProjectTask()
{
    // This month: 300 seconds, 120 of them bug work; older ones do not count.
    Task *task = m_manager->taskFor(201, -1, TaskManager::withoutTaskNote());
    QSignalSpy updated(m_manager.get(), &TaskManager::taskUpdated);
    LogCapture log;
    m_manager->pullSpentTime(task);
    QVERIFY(waitUpdated(updated, 2));
    QCOMPARE(task->spentTime(), 420);
    QCOMPARE(task->bugTime(), 120);
    const auto queries = statsQueries();
    QCOMPARE(queries.size(), 2);
    const QDateTime now = QDateTime::currentDateTimeUtc().toOffsetFromUtc(3600);
    const QString from = QStringLiteral("%1-%2-01T00:00:00")
                             .arg(now.date().year())
                             .arg(now.date().month(), 2, 10, QLatin1Char('0'));
    QCOMPARE(queries.at(0).at(2), qMakePair(QStringLiteral("filters[dta_from]"), from));
    QCOMPARE(queries.at(1).at(3).first, QStringLiteral("filters[is_bug]"));
    QVERIFY(log.contains(QStringLiteral("pulled non-ticket task from API 420 seconds")));
}

void TestTaskManager::pullEmptyReply()
{
    m_service.script(QJsonObject {{"path", "/timers/issues-stats"},
                                  {"times", 2},
                                  {"json", QJsonObject {{"timers", QJsonArray()}}}});
    Task *task = m_manager->taskFor(201, 301, QStringLiteral("x"));
    task->setSpentTime(99);
    task->setBugTime(9);
    QSignalSpy updated(m_manager.get(), &TaskManager::taskUpdated);
    m_manager->pullSpentTime(task);
    QVERIFY(waitUpdated(updated, 2));
    QCOMPARE(task->spentTime(), 0);
    QCOMPARE(task->bugTime(), 0);
}

void TestTaskManager::pullFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("perPull"); // taskUpdated per pull
    QTest::addColumn<QString>("body"); // served instead of an error object
    QTest::newRow("server error") << 500 << 1 << QString();
    QTest::newRow("not found") << 404 << 1 << QString();
    QTest::newRow("token refused") << 401 << 0 << QString();
    QTest::newRow("reply not JSON") << 200 << 1 << QStringLiteral("{\"timers\": [");
}

void TestTaskManager::pullFailures()
{
    QFETCH(int, status);
    QFETCH(int, perPull);
    QFETCH(QString, body);
    QJsonObject reply {{"path", "/timers/issues-stats"}, {"times", 2}, {"status", status}};
    if (body.isEmpty())
        reply.insert("json", QJsonObject {{"message", "no"}});
    else
        reply.insert("body", body);
    m_service.script(reply);
    Task *task = m_manager->taskFor(201, 301, QStringLiteral("x"));
    task->setSpentTime(99);
    QSignalSpy updated(m_manager.get(), &TaskManager::taskUpdated);
    m_manager->pullSpentTime(task);
    QTRY_COMPARE(statsQueries().size(), 2);
    QTest::qWait(200);
    QCOMPARE(updated.count(), 2 * perPull);
    QCOMPARE(task->spentTime(), 99);
    // The requests are gone once they have ended.
    QTRY_VERIFY(m_manager->findChildren<BaseAPI *>().isEmpty());
}

void TestTaskManager::createdTimer_data()
{
    QTest::addColumn<QString>("timerHash"); // "same": the task's own
    QTest::addColumn<int>("pulls");
    QTest::newRow("same hash") << "same" << 0;
    QTest::newRow("new hash") << "0123456789abcdef0123456789abcdef" << 2;
    QTest::newRow("empty hash") << "" << 0;
}

void TestTaskManager::createdTimer()
{
    QFETCH(QString, timerHash);
    QFETCH(int, pulls);
    addTicket(QJsonObject {{"id", 301}, {"id_project", 201}, {"number", 7}, {"name", "Landing"}});
    // The service echoes the note a ticket task sends: empty.
    Task *task = m_manager->taskFor(201, 301, QString());
    const QString hash = timerHash == QLatin1String("same") ? task->noteHash() : timerHash;
    Timer timer;
    timer.fromJson(QJsonObject {
        {"id", 812}, {"id_project", 201}, {"id_issue", 301}, {"note", ""}, {"note_hash", hash}});
    LogCapture log;
    m_manager->storeNoteHashOnTimerCreated(&timer);
    QCOMPARE(task->noteHash(), hash);
    if (pulls)
        QTRY_COMPARE(statsQueries().size(), pulls);
    QTest::qWait(200);
    QCOMPARE(statsQueries().size(), pulls);
    QCOMPARE(log.contains(QStringLiteral("hash received for task")), timerHash != "same");

    // A timer of a task the manager has not seen makes it, filled from its ticket.
    Timer fresh;
    fresh.fromJson(QJsonObject {
        {"id_project", 201}, {"id_issue", 301}, {"note", "Landing (x)"}, {"note_hash", "h"}});
    m_manager->storeNoteHashOnTimerCreated(&fresh);
    bool created = true;
    Task *made = m_manager->getTask(&created, 201, 301, QStringLiteral("Landing (x)"));
    QVERIFY(!created);
    QCOMPARE(made->ticketNum(), 7);
    QCOMPARE(made->noteHash(), QStringLiteral("h"));
    // Both ids missing: ignored.
    Timer none;
    m_manager->storeNoteHashOnTimerCreated(&none);
}

QTEST_MAIN(TestTaskManager)
#include "tst_taskmanager.moc"
