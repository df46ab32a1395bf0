#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "servicecall.h"
#include "tracking/task.h"
#include "tracking/taskmanager.h"
#include "tracking/timer.h"

#include <QCryptographicHash>

#include <memory>

using namespace servicecall;

namespace {

QString md5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString words(int length, int blankAt)
{
    QString text(length, QLatin1Char('x'));
    if (blankAt >= 0)
        text[blankAt] = QLatin1Char(' ');
    return text;
}

} // namespace

class TestTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hashes_data();
    void hashes();
    void validity_data();
    void validity();
    void titles_data();
    void titles();
    void excerpt_data();
    void excerpt();
    void ticketTaskNotes();
    void projectTaskStrings();
    void initFromTicketNeedsItsTicket();
    void syncKeepsAKnownNoteHash();
    void copyDetails();
    void trackedTime();
    void trackedTimeWithoutTicket();
    void variantForm();
    void variantDefaults();
    void fillTimer();

private:
    Ticket *addTicket(const QJsonObject &json);

    FakeService m_service;
    EntityCollection *m_companies = nullptr;
    EntityCollection *m_projects = nullptr;
    EntityCollection *m_tickets = nullptr;
    std::unique_ptr<TaskManager> m_manager;
};

void TestTask::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestTask::init()
{
    m_companies = new EntityCollection(newCompany, this);
    m_projects = new EntityCollection(newProject, this);
    m_tickets = new EntityCollection(newTicket, this);
    m_manager = std::make_unique<TaskManager>(m_companies, m_projects, m_tickets);
}

void TestTask::cleanup()
{
    m_manager.reset();
    delete m_companies;
    delete m_projects;
    delete m_tickets;
}

Ticket *TestTask::addTicket(const QJsonObject &json)
{
    m_tickets->appendFromJsonObject(json);
    return qobject_cast<Ticket *>(m_tickets->constList().last());
}

void TestTask::hashes_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("hashText");
    QTest::newRow("project alone") << 12 << -1 << "abc"
                                   << "12.-1.abc"
                                   << "12||abc";
    QTest::newRow("empty note") << 12 << 7 << ""
                                << "12.7."
                                << "12|7|";
    QTest::newRow("ticket alone") << -1 << 5 << "x"
                                  << "-1.5.x"
                                  << "|5|x";
    QTest::newRow("other ids") << 0 << -2 << "n"
                               << "0.-2.n"
                               << "0|-2|n";
    QTest::newRow("UTF-8") << 3 << 4 << QStringLiteral("Überprüfung ✓") << "3.4.Überprüfung ✓"
                           << "3|4|Überprüfung ✓";
}

void TestTask::hashes()
{
    QFETCH(int, project);
    QFETCH(int, ticket);
    QFETCH(QString, note);
    QFETCH(QString, keyText);
    QFETCH(QString, hashText);
    QCOMPARE(taskKeyHash(project, ticket, note), md5(keyText));
    QCOMPARE(noteHashOf(project, ticket, note), md5(hashText));
    Task task(project, ticket, note, m_manager.get());
    QCOMPARE(task.taskKey(), md5(keyText));
    QCOMPARE(task.noteHash(), md5(hashText));
    QCOMPARE(task.noteHash().size(), 32);
}

void TestTask::validity_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("isTicket");
    QTest::newRow("both") << 1 << 2 << true << true;
    QTest::newRow("project") << 1 << -1 << true << false;
    QTest::newRow("ticket") << -1 << 5 << true << false;
    QTest::newRow("none") << -1 << -1 << false << false;
}

void TestTask::validity()
{
    QFETCH(int, project);
    QFETCH(int, ticket);
    QFETCH(bool, valid);
    QFETCH(bool, isTicket);
    Task task(project, ticket, QStringLiteral("n"), m_manager.get());
    task.setBug(true);
    QCOMPARE(task.isValid(), valid);
    QCOMPARE(task.isTicket(), isTicket);
    QCOMPARE(task.isBug(), valid);
    if (!valid)
        QCOMPARE(task.displayName(), QStringLiteral("none"));
    task.toggleBug();
    QVERIFY(!task.isBug());
}

void TestTask::titles_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");
    QTest::newRow("tag and name") << "backend"
                                  << "login"
                                  << "d"
                                  << "Backend   >   Login";
    QTest::newRow("name") << ""
                          << "Login"
                          << "d"
                          << "Login";
    QTest::newRow("tag") << "Backend"
                         << ""
                         << "d"
                         << "Backend";
    QTest::newRow("description") << ""
                                 << ""
                                 << "  fix \n the  form "
                                 << "fix the form";
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << "";
}

void TestTask::titles()
{
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, title);
    Ticket ticket;
    ticket.fromJson(QJsonObject {{"tag1", tag}, {"name", name}, {"description", description}});
    QCOMPARE(ticketTitle(&ticket), title);
    QCOMPARE(ticketTitle(nullptr), QString());
    QCOMPARE(ticketDescriptionExcerpt(nullptr), QString());
}

void TestTask::excerpt_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("excerpt");
    const QString blank140 = words(200, 140);
    QTest::newRow("cut at the last blank") << blank140 << blank140.left(140);
    QTest::newRow("no blank") << words(200, -1) << words(150, -1);
    QTest::newRow("exactly 150") << words(150, 70) << words(150, 70);
    QTest::newRow("blank past 150") << words(200, 160) << words(150, -1);
    QTest::newRow("simplified first") << QStringLiteral("a") + QString(10, QLatin1Char(' '))
            + words(145, -1) << QStringLiteral("a ") + words(145, -1);
    QString emoji = words(149, -1) + QStringLiteral("😀") + words(10, -1);
    QTest::newRow("no half character") << emoji << words(149, -1);
}

void TestTask::excerpt()
{
    QFETCH(QString, description);
    QFETCH(QString, excerpt);
    Ticket ticket;
    ticket.fromJson(QJsonObject {{"description", description}});
    QCOMPARE(ticketDescriptionExcerpt(&ticket), excerpt);
}

void TestTask::ticketTaskNotes()
{
    Ticket *ticket = addTicket(QJsonObject {{"id", 7},
                                            {"id_project", 12},
                                            {"number", 42},
                                            {"name", "login"},
                                            {"tag1", "backend"},
                                            {"description", "Make it work"}});
    Task *task = m_manager->getTaskForTicket(ticket);
    const QString title = QStringLiteral("Backend   >   Login");
    QCOMPARE(task->note(), title);
    QCOMPARE(task->originalNote(), title);
    QCOMPARE(task->timerNote(), QString());
    QCOMPARE(task->noteHash(), noteHashOf(12, 7, QString()));
    QCOMPARE(task->ticketNumberPrefix(), QStringLiteral("42. "));
    QCOMPARE(task->displayName(), QStringLiteral("42. ") + title);
    QCOMPARE(task->description(), QStringLiteral("Make it work"));

    const QString oldKey = task->taskKey();
    task->setUserNote(QStringLiteral("fix"));
    const QString note = title + QStringLiteral(" (fix)");
    QCOMPARE(task->note(), note);
    QCOMPARE(task->userNote(), QStringLiteral("fix"));
    QCOMPARE(task->timerNote(), note);
    QCOMPARE(task->titleWithUserNote(), note);
    QCOMPARE(task->taskKey(), taskKeyHash(12, 7, note));
    QCOMPARE(task->noteHash(), noteHashOf(12, 7, note));
    // Still registered under the key it was created with.
    bool created = true;
    QCOMPARE(m_manager->getTask(&created, 12, 7, title), task);
    QVERIFY(!created);
    QVERIFY(task->taskKey() != oldKey);

    task->setUserNote(QString());
    QCOMPARE(task->note(), QString());
    QCOMPARE(task->displayName(), QStringLiteral("42. ") + title);
}

void TestTask::projectTaskStrings()
{
    Task &task = *m_manager->taskFor(12, -1, QStringLiteral("Without task"));
    QCOMPARE(task.ticketNumberPrefix(), QString());
    QCOMPARE(task.title(), QString());
    QCOMPARE(task.titleWithUserNote(), QString());
    QCOMPARE(task.displayName(), QStringLiteral("Without task"));
    QCOMPARE(task.timerNote(), QStringLiteral("Without task"));
    QCOMPARE(task.originalNote(), QStringLiteral("Without task"));
    task.setUserNote(QStringLiteral("call"));
    QCOMPARE(task.titleWithUserNote(), QStringLiteral(" (call)"));
    QCOMPARE(task.note(), QStringLiteral(" (call)"));

    // A ticket task whose number was never learned shows -1.
    Task unknown(12, 99, QStringLiteral("n"), m_manager.get());
    QCOMPARE(unknown.ticketNumberPrefix(), QStringLiteral("-1. "));
    QVERIFY(!unknown.ticket());
}

void TestTask::initFromTicketNeedsItsTicket()
{
    Ticket *other = addTicket(QJsonObject {
        {"id", 7}, {"id_project", 13}, {"number", 42}, {"name", "Other"}, {"spent_time", 50}});
    Task task(12, 7, QStringLiteral("n"), m_manager.get());
    const QString hash = task.noteHash();
    task.initFromTicket(other);
    task.initFromTicket(nullptr);
    task.syncFromTicket(); // the manager's ticket 7 is on another project
    QCOMPARE(task.ticketNum(), -1);
    QCOMPARE(task.spentTime(), 0);
    QCOMPARE(task.noteHash(), hash);
    QVERIFY(!task.matchesTicket(other));
}

void TestTask::syncKeepsAKnownNoteHash()
{
    Ticket *ticket = addTicket(QJsonObject {{"id", 7},
                                            {"id_project", 12},
                                            {"name", "Login"},
                                            {"spent_time", 100},
                                            {"spent_time_bugs", 30}});
    Task task(12, 7, QStringLiteral("Login"), m_manager.get());
    task.setNoteHash(QStringLiteral("from-the-service"));
    // The title is not known yet: sync learns it and the hash follows it.
    task.syncFromTicket();
    QCOMPARE(task.spentTime(), 100);
    QCOMPARE(task.bugTime(), 30);
    QCOMPARE(task.noteHash(), noteHashOf(12, 7, QString()));
    // Known now: a later sync takes the seconds only.
    task.setNoteHash(QStringLiteral("from-the-service"));
    ticket->setSpentTime(200);
    task.syncFromTicket();
    QCOMPARE(task.spentTime(), 200);
    QCOMPARE(task.noteHash(), QStringLiteral("from-the-service"));
}

void TestTask::copyDetails()
{
    Ticket *ticket = addTicket(QJsonObject {
        {"id", 7}, {"id_project", 12}, {"number", 5}, {"is_bug", true}, {"description", "text"}});
    Task model(12, 7, QStringLiteral("x"), m_manager.get());
    model.initFromTicket(ticket);
    Task copy(12, 7, QStringLiteral("x (note)"), m_manager.get());
    copy.copyDetailsFrom(nullptr);
    QCOMPARE(copy.ticketNum(), -1);
    copy.copyDetailsFrom(&model);
    QCOMPARE(copy.ticketNum(), 5);
    QCOMPARE(copy.description(), QStringLiteral("text"));
    QVERIFY(copy.isBug());
}

void TestTask::trackedTime()
{
    Ticket *ticket = addTicket(QJsonObject {{"id", 7},
                                            {"id_project", 12},
                                            {"name", "Login"},
                                            {"is_bug", true},
                                            {"spent_time", 100},
                                            {"spent_time_bugs", 40}});
    Task *other = m_manager->taskFor(12, -1, QStringLiteral("other"));
    m_manager->touchTask(other);
    Task *task = m_manager->getTaskForTicket(ticket);
    QVERIFY(task->isBug());
    task->rememberTicketTimes();
    QSignalSpy ticketUpdated(ticket, &EntityBase::dataUpdated);
    task->updateTicketTimes(10); // while the timer runs
    QCOMPARE(ticket->spentTime(), 110);
    QCOMPARE(ticket->spentTimeBugs(), 50);
    QCOMPARE(task->spentTime(), 100);

    task->addTrackedTime(30);
    QCOMPARE(task->spentTime(), 130);
    QCOMPARE(task->bugTime(), 70);
    QCOMPARE(ticket->spentTime(), 130);
    QCOMPARE(ticket->spentTimeBugs(), 70);
    QCOMPARE(ticketUpdated.count(), 4);
    QCOMPARE(m_manager->projectTasksList(), (QList<Task *> {task, other}));

    // Not a bug task: the bug seconds stay.
    task->toggleBug();
    task->addSpentTime(5);
    QCOMPARE(task->spentTime(), 135);
    QCOMPARE(task->bugTime(), 70);
}

void TestTask::trackedTimeWithoutTicket()
{
    Task *task = m_manager->taskFor(12, 9, QStringLiteral("gone")); // ticket 9 is unknown
    task->rememberTicketTimes();
    task->addTrackedTime(30);
    QCOMPARE(task->spentTime(), 30);
    QCOMPARE(m_manager->projectTasksList(), QList<Task *> {task});
}

void TestTask::variantForm()
{
    Ticket *ticket = addTicket(QJsonObject {{"id", 7}, {"id_project", 12}, {"name", "Login"}});
    Task task(12, 7, QStringLiteral("Login (x)"), m_manager.get());
    task.setSpentTime(50);
    task.setBugTime(20);
    task.setBug(true);
    QVariantMap map = task.toVariant().toMap();
    QCOMPARE(map.keys(),
             (QStringList {"bugTime", "description", "isBug", "note", "noteHash", "originalNote",
                           "projectId", "spentTime", "ticketId", "ticketNum", "userNote"}));
    // Not learned yet: the ticket's title is written.
    QCOMPARE(map.value("originalNote").toString(), QStringLiteral("Login"));
    m_tickets->reset();
    Q_UNUSED(ticket)
    QCOMPARE(task.toVariant().toMap().value("originalNote").toString(),
             QStringLiteral("Login (x)"));

    map.insert("noteHash", "stored-hash");
    Task copy(-1, -1, QString(), m_manager.get());
    copy.fromVariant(map);
    QCOMPARE(copy.toVariant().toMap(), map);
    QCOMPARE(copy.taskKey(), taskKeyHash(12, 7, QStringLiteral("Login (x)")));
    QCOMPARE(copy.noteHash(), QStringLiteral("stored-hash"));
}

void TestTask::variantDefaults()
{
    Task task(3, 4, QStringLiteral("n"), m_manager.get());
    task.fromVariant(QVariantMap());
    QCOMPARE(task.projectId(), -1);
    QCOMPARE(task.ticketId(), -1);
    QCOMPARE(task.ticketNum(), -1);
    QCOMPARE(task.note(), QString());
    QCOMPARE(task.noteHash(), QString());
    QCOMPARE(task.spentTime(), 0);
    QVERIFY(!task.isBug());
    QCOMPARE(task.taskKey(), taskKeyHash(-1, -1, QString()));
}

void TestTask::fillTimer()
{
    Ticket *ticket = addTicket(
        QJsonObject {{"id", 7}, {"id_project", 12}, {"name", "Login"}, {"is_bug", true}});
    Timer timer;
    const QDateTime start({2024, 1, 2}, {8, 0}, Qt::UTC);
    timer.setDtaStart(start);
    timer.fillFromTask(*m_manager->getTaskForTicket(ticket));
    QCOMPARE(timer.idIssue(), 7);
    QCOMPARE(timer.idProject(), 12);
    QVERIFY(timer.isBug());
    QCOMPARE(timer.note(), QString()); // the title is the service's own
    QCOMPARE(timer.dtaStart(), start);

    timer.fillFromTask(*m_manager->taskFor(12, -1, TaskManager::withoutTaskNote()));
    QCOMPARE(timer.idIssue(), -1);
    QCOMPARE(timer.note(), TaskManager::withoutTaskNote());
    QVERIFY(!timer.isBug());

    Task invalid(-1, -1, QStringLiteral("n"), m_manager.get());
    invalid.setBug(true);
    timer.fillFromTask(invalid);
    QVERIFY(!timer.isBug());
    QCOMPARE(timer.idProject(), -1);
}

QTEST_MAIN(TestTask)
#include "tst_task.moc"
