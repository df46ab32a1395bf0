#include "api/enqueueapirequest.h"
#include "entities/entitycollectionwithall.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "servicecall.h"
#include "tasks/requests/postticketsapi.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/requests/ticketspagefinderapi.h"

#include <QTest>

using namespace servicecall;

namespace {

using Items = QList<QPair<QString, QString>>;

const Sortings kListSort {"-is_unread", "-is_starred", "-priority_weight", "-dta_last_event"};

// The query decoded as the service decodes it: "+" is a blank there.
Items formDecoded(const QJsonObject &request)
{
    Items items;
    const QByteArray raw = request.value(QStringLiteral("query")).toString().toUtf8();
    for (QByteArray part : raw.split('&')) {
        part.replace('+', ' ');
        const int equals = part.indexOf('=');
        items.append({QUrl::fromPercentEncoding(part.left(equals)),
                      QUrl::fromPercentEncoding(equals < 0 ? QByteArray() : part.mid(equals + 1))});
    }
    return items;
}

QList<int> ids(const EntityCollection &collection)
{
    QList<int> result;
    for (const EntityBase *entity : collection.constList())
        result.append(entity->id());
    return result;
}

// The ids of backlog tasks first ... first + count - 1 (project 203).
QList<int> backlog(int first, int count)
{
    QList<int> result;
    for (int i = 0; i < count; ++i)
        result.append(first + i);
    return result;
}

QJsonObject pagedReply(const QJsonArray &issues, int page, int pageCount)
{
    QJsonObject entry = reply("/issues", 200, QJsonObject {{"issues", issues}});
    entry.insert("headers",
                 QJsonObject {{"X-Pagination-Total-Count", "5000"},
                              {"X-Pagination-Page-Count", QString::number(pageCount)},
                              {"X-Pagination-Current-Page", QString::number(page)},
                              {"X-Pagination-Per-Page", "1000"}});
    return entry;
}

QJsonArray idObjects(const QList<int> &list)
{
    QJsonArray array;
    for (int id : list)
        array.append(QJsonObject {{"id", id}});
    return array;
}

} // namespace

class TestListRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void queries_data();
    void queries();
    void keywordArrivesIntact();
    void projectsReplaceAndAppend();
    void projectsOfTheCompany_data();
    void projectsOfTheCompany();
    void projectsSameFiltersKeepPage();
    void projectsOddBodies_data();
    void projectsOddBodies();
    void ticketsPageReplaces();
    void finderPositions_data();
    void finderPositions();
    void finderEnds_data();
    void finderEnds();
    void createBody_data();
    void createBody();
    void createKnownTaskAddsNothing();
    void createWithoutTask_data();
    void createWithoutTask();

private:
    // Runs the finder as its caller does: the next page while not found and
    // announced; returns the number of requests sent.
    int runFinder(TicketsPageFinderAPI *finder, const Filters &filters, int ticketId);

    FakeService m_service;
    QObject *m_parent = nullptr;
    EntityCollectionWithAll *m_projects = nullptr;
    EntityCollection *m_tickets = nullptr;
};

void TestListRequests::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    m_parent = new QObject(this);
    m_projects = new EntityCollectionWithAll(newProject, m_parent);
    m_projects->appendAllEntry();
    m_tickets = new EntityCollection(newTicket, m_parent);
}

void TestListRequests::cleanup()
{
    delete m_parent;
    Globals::instance().tickets()->reset();
}

void TestListRequests::queries_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Items>("items");

    auto *tickets = &m_tickets;
    QTest::newRow("projects") << Start([this](QObject *parent) {
        auto *api = new ProjectsAPI(m_projects, parent);
        enqueueApiRequest(api, Filters {{"is_active", "1"}});
        return api;
    }) << "/projects" << Items {{"per-page", "1000"}, {"page", "1"}, {"filters[is_active]", "1"}};
    QTest::newRow("tasks, filters in key order, sorted")
        << Start([tickets](QObject *parent) {
               auto *api = new TicketsAPI(*tickets, parent);
               api->setSmallPage(true);
               Filters filters;
               filters.insert("is_open", "1");
               filters.insert("id_project", "203");
               filters.insert("id_assigned_user", "101");
               enqueueApiRequest(api, filters, kListSort);
               return api;
           })
        << "/issues"
        << Items {{"per-page", "20"},
                  {"page", "1"},
                  {"filters[id_assigned_user]", "101"},
                  {"filters[id_project]", "203"},
                  {"filters[is_open]", "1"},
                  {"sort", "-is_unread,-is_starred,-priority_weight,-dta_last_event"}};
    QTest::newRow("tasks, no sort keys") << Start([tickets](QObject *parent) {
        auto *api = new TicketsAPI(*tickets, parent);
        enqueueApiRequest(api, Filters {{"id_project", "201"}}, Sortings());
        return api;
    }) << "/issues" << Items {{"per-page", "1000"}, {"page", "1"}, {"filters[id_project]", "201"}};
    QTest::newRow("finder") << Start([](QObject *parent) {
        auto *api = new TicketsPageFinderAPI(parent);
        enqueueApiRequest(api, Filters {{"keyword", "a b"}}, Sortings {"-is_starred"}, 1001);
        return api;
    }) << "/issues"
                            << Items {{"per-page", "1000"},
                                      {"page", "1"},
                                      {"filters[keyword]", "a b"},
                                      {"sort", "-is_starred"}};
}

void TestListRequests::queries()
{
    QFETCH(Start, start);
    QFETCH(QString, path);
    QFETCH(Items, items);

    Outcome outcome(start(m_parent));
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(request.value("path").toString(), path);
    QCOMPARE(formDecoded(request), items);
}

void TestListRequests::keywordArrivesIntact()
{
    const QString keyword = QStringLiteral("c++ & a=b #1");
    auto *api = new TicketsAPI(m_tickets, m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, Filters {{"keyword", keyword}}, kListSort);
    QVERIFY(outcome.wait());
    const QJsonObject request = lastRequest(m_service);
    const Items items = formDecoded(request);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(2), qMakePair(QStringLiteral("filters[keyword]"), keyword));
    QCOMPARE(items.at(3).first, QStringLiteral("sort"));
    // Only the task whose name holds the whole keyword matches.
    QCOMPARE(ids(*m_tickets), QList<int> {304});
    QCOMPARE(static_cast<Ticket *>(m_tickets->entityAt(0))->name(),
             QStringLiteral("Port c++ & a=b #1 parser"));
}

void TestListRequests::projectsReplaceAndAppend()
{
    auto *api = new ProjectsAPI(m_projects, m_parent);
    Outcome outcome(api);
    QSignalSpy reset(m_projects, &EntityCollection::allUpdated);
    QSignalSpy appended(m_projects, &EntityCollection::appendNewDataBegin);
    api->setPerPage(2);
    enqueueApiRequest(api, Filters {{"is_active", "1"}});
    QVERIFY(outcome.wait());
    QCOMPARE(ids(*m_projects), (QList<int> {-1, 201, 202}));
    QCOMPARE(reset.count(), 1);
    QVERIFY(api->hasNextPage());

    api->sendNextPage();
    QVERIFY(outcome.wait(2));
    QCOMPARE(ids(*m_projects), (QList<int> {-1, 201, 202, 203, 204}));
    QCOMPARE(appended.count(), 1);
    QCOMPARE(appended.at(0), (QList<QVariant> {3, 4}));
    api->sendNextPage();
    QVERIFY(outcome.wait(3));
    // The archived project is filtered out by the service.
    QCOMPARE(ids(*m_projects), (QList<int> {-1, 201, 202, 203, 204, 205}));
    QVERIFY(!api->hasNextPage());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(static_cast<Project *>(m_projects->entityAt(3))->position(), 3);
}

void TestListRequests::projectsOfTheCompany_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QList<int>>("projects");
    QTest::addColumn<QList<int>>("tasks");
    QTest::newRow("own company") << "acme-uid" << QList<int> {-1, 201, 202, 203, 204, 205}
                                 << QList<int> {302, 304, 301};
    QTest::newRow("other company")
        << "orbit-uid" << QList<int> {-1, 251, 252} << QList<int> {351, 352};
}

// Each company of the account has its own projects and tasks: the company
// chooser switches what the lists show.
void TestListRequests::projectsOfTheCompany()
{
    QFETCH(QString, company);
    QFETCH(QList<int>, projects);
    QFETCH(QList<int>, tasks);
    Globals::instance().options()->setCompanyId(company);
    auto *api = new ProjectsAPI(m_projects, m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, Filters {{"is_active", "1"}});
    QVERIFY(outcome.wait());
    QCOMPARE(ids(*m_projects), projects);

    auto *list = new TicketsAPI(m_tickets, m_parent);
    Outcome listed(list);
    enqueueApiRequest(list, Filters {{"id_project", QString::number(projects.at(1))}}, kListSort);
    QVERIFY(listed.wait());
    QCOMPARE(ids(*m_tickets), tasks);
}

void TestListRequests::projectsSameFiltersKeepPage()
{
    auto *api = new ProjectsAPI(m_projects, m_parent);
    Outcome outcome(api);
    api->setPerPage(2);
    enqueueApiRequest(api, Filters {{"is_active", "1"}});
    QVERIFY(outcome.wait());
    api->sendNextPage();
    QVERIFY(outcome.wait(2));
    QCOMPARE(api->currentPage(), 2);

    // The same filters ask for the current page again ...
    enqueueApiRequest(api, Filters {{"is_active", "1"}});
    QVERIFY(outcome.wait(3));
    QCOMPARE(formDecoded(lastRequest(m_service)).at(1).second, QStringLiteral("2"));
    // ... a changed value starts at page 1 and replaces the collection.
    enqueueApiRequest(api, Filters {{"is_active", "0"}});
    QVERIFY(outcome.wait(4));
    QCOMPARE(formDecoded(lastRequest(m_service)).at(1).second, QStringLiteral("1"));
    QCOMPARE(ids(*m_projects), (QList<int> {-1, 206}));
}

void TestListRequests::projectsOddBodies_data()
{
    QTest::addColumn<QJsonObject>("scripted");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("not JSON") << htmlReply("/projects", 200) << true << QList<int> {-1, 7};
    QTest::newRow("no projects member")
        << reply("/projects", 200, QJsonObject {{"other", 1}}) << true << QList<int> {-1};
    QTest::newRow("server error") << reply("/projects", 500, QJsonObject {{"message", "down"}})
                                  << false << QList<int> {-1, 7};
}

void TestListRequests::projectsOddBodies()
{
    QFETCH(QJsonObject, scripted);
    QFETCH(bool, finished);
    QFETCH(QList<int>, after);

    m_projects->setFromJsonArray(QJsonArray {QJsonObject {{"id", 7}, {"name", "Kept"}}});
    QVERIFY(m_service.script(scripted));
    auto *api = new ProjectsAPI(m_projects, m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, Filters {{"is_active", "1"}});
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), finished ? 1 : 0);
    QCOMPARE(ids(*m_projects), after);
}

void TestListRequests::ticketsPageReplaces()
{
    auto *api = new TicketsAPI(m_tickets, m_parent);
    api->setSmallPage(true);
    Outcome outcome(api);
    QSignalSpy appended(m_tickets, &EntityCollection::appendNewDataBegin);
    enqueueApiRequest(api, Filters {{"id_project", "203"}}, Sortings());
    QVERIFY(outcome.wait());
    QCOMPARE(ids(*m_tickets), backlog(1001, 20));
    QCOMPARE(api->pageCount(), 52);
    api->sendNextPage();
    QVERIFY(outcome.wait(2));
    QCOMPARE(ids(*m_tickets), backlog(1021, 20));
    api->setCurrentPage(52);
    api->sendRequest();
    QVERIFY(outcome.wait(3));
    QCOMPARE(ids(*m_tickets), backlog(2021, 10));
    QCOMPARE(appended.count(), 0);
    QCOMPARE(static_cast<Ticket *>(m_tickets->entityAt(0))->name(),
             QStringLiteral("Backlog item 1021"));
}

int TestListRequests::runFinder(TicketsPageFinderAPI *finder, const Filters &filters, int ticketId)
{
    int requests = 1;
    QObject::connect(finder, &BaseAPI::finished, finder, [finder, &requests] {
        if (!finder->isFound() && finder->hasNextPage()) {
            ++requests;
            finder->sendNextPage();
        }
    });
    Outcome outcome(finder);
    enqueueApiRequest(finder, filters, Sortings(), ticketId);
    // Each reply ends one call; the search is over when no call follows.
    while (outcome.wait(requests, 10000) && finder->isBusy())
        ;
    QTest::qWait(50);
    return outcome.ends() == requests ? requests : -1;
}

void TestListRequests::finderPositions_data()
{
    QTest::addColumn<int>("ticketId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("requests");

    // Task 1001 + i stands at position i of project 203 in id order.
    QTest::newRow("first of all") << 1001 << true << 0 << 1;
    QTest::newRow("last of the first page of 20") << 1020 << true << 0 << 1;
    QTest::newRow("first of the second page of 20") << 1021 << true << 1 << 1;
    QTest::newRow("middle") << 1500 << true << 24 << 1;
    QTest::newRow("on the second reply of 1000") << 2006 << true << 50 << 2;
    QTest::newRow("last task") << 2030 << true << 51 << 2;
    QTest::newRow("missing task") << 99999 << false << 1030 << 2;
}

void TestListRequests::finderPositions()
{
    QFETCH(int, ticketId);
    QFETCH(bool, found);
    QFETCH(int, page);
    QFETCH(int, requests);

    auto *finder = new TicketsPageFinderAPI(m_parent);
    QCOMPARE(runFinder(finder, Filters {{"id_project", "203"}}, ticketId), requests);
    QCOMPARE(finder->isFound(), found);
    QCOMPARE(finder->foundPage(), page);
    QCOMPARE(m_service.requests().size(), requests);
}

void TestListRequests::finderEnds_data()
{
    QTest::addColumn<QJsonArray>("scripted");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("requests");

    // Pages that announce more to come but cannot have any.
    QTest::newRow("empty page") << QJsonArray {pagedReply({}, 1, 5)} << false << 0 << 1;
    QTest::newRow("short page") << QJsonArray {pagedReply(idObjects({1, 2, 3}), 1, 5)} << false << 3
                                << 1;
    QTest::newRow("not JSON") << QJsonArray {htmlReply("/issues", 200)} << false << 0 << 1;
    QTest::newRow("page that does not advance")
        << QJsonArray {pagedReply(idObjects(backlog(100001, 1000)), 1, 3),
                       pagedReply(idObjects(backlog(101001, 1000)), 1, 3)}
        << false << 2000 << 2;
    QTest::newRow("server error on the second page")
        << QJsonArray {pagedReply(idObjects(backlog(100001, 1000)), 1, 3),
                       reply("/issues", 500, QJsonObject {{"message", "down"}})}
        << false << 1000 << 2;
    // Later elements of the reply that met the task do not count.
    QTest::newRow("duplicate after the task")
        << QJsonArray {pagedReply(idObjects({1, 2, 77, 3, 77, 4}), 1, 1)} << true << 0 << 1;
}

void TestListRequests::finderEnds()
{
    QFETCH(QJsonArray, scripted);
    QFETCH(bool, found);
    QFETCH(int, page);
    QFETCH(int, requests);

    QVERIFY(m_service.script(scripted));
    auto *finder = new TicketsPageFinderAPI(m_parent);
    QCOMPARE(runFinder(finder, Filters(), 77), requests);
    QCOMPARE(finder->isFound(), found);
    QCOMPARE(finder->foundPage(), page);
    QVERIFY(!finder->hasNextPage() || found);
}

void TestListRequests::createBody_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QJsonObject>("body");

    const QJsonObject common {{"name", "Write docs"},
                              {"id_project", 201},
                              {"priority_weight", 23},
                              {"is_bug", true},
                              {"comment", QJsonObject {{"text", "<p>First \"words\"</p>"}}}};
    QTest::newRow("no category") << -1 << common;
    QJsonObject withZero = common;
    withZero.insert("id_category", 0);
    QTest::newRow("category 0 is sent") << 0 << withZero;
    QJsonObject withTag = common;
    withTag.insert("id_category", 501);
    QTest::newRow("category") << 501 << withTag;
}

void TestListRequests::createBody()
{
    QFETCH(int, category);
    QFETCH(QJsonObject, body);

    EntityCollection *shared = Globals::instance().tickets();
    QSignalSpy signalled(shared, &EntityCollection::appendNewDataBegin);
    auto *api = new PostTicketsAPI(m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, 201, QStringLiteral("Write docs"),
                      QStringLiteral("<p>First \"words\"</p>"), 23, true, category);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/issues"));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    QVERIFY(request.value("body").toString().contains('\n')); // indented
    QCOMPARE(jsonBody(request), body);

    // The service's new task: the next id after the seeded ones.
    QCOMPARE(api->createdId(), 2031);
    Ticket *created = Globals::instance().ticketById(2031);
    QVERIFY(created);
    QCOMPARE(created->name(), QStringLiteral("Write docs"));
    QCOMPARE(shared->constList().last(), created);
    QCOMPARE(signalled.count(), 0);
}

void TestListRequests::createKnownTaskAddsNothing()
{
    EntityCollection *shared = Globals::instance().tickets();
    shared->setFromJsonArray(QJsonArray {QJsonObject {{"id", 2031}, {"name", "Already here"}}});
    auto *api = new PostTicketsAPI(m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, 201, QStringLiteral("Write docs"), QString(), 24, false, -1);
    QVERIFY(outcome.wait());
    QCOMPARE(api->createdId(), 2031);
    QCOMPARE(shared->constList().size(), 1);
    QCOMPARE(Globals::instance().ticketById(2031)->name(), QStringLiteral("Already here"));
}

void TestListRequests::createWithoutTask_data()
{
    QTest::addColumn<QJsonObject>("scripted");

    QTest::newRow("no issue member") << reply("/issues", 201, QJsonObject {{"ok", true}});
    QTest::newRow("issue without id")
        << reply("/issues", 201, QJsonObject {{"issue", QJsonObject {{"name", "x"}}}});
    QTest::newRow("not JSON") << htmlReply("/issues", 200);
}

void TestListRequests::createWithoutTask()
{
    QFETCH(QJsonObject, scripted);

    QVERIFY(m_service.script(scripted));
    EntityCollection *shared = Globals::instance().tickets();
    auto *api = new PostTicketsAPI(m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api, 201, QStringLiteral("Write docs"), QString(), 24, false, -1);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 0);
    QCOMPARE(outcome.error.count(), 1);
    QVERIFY(!api->errorMessage().isEmpty());
    QCOMPARE(api->createdId(), -1);
    QCOMPARE(shared->constList().size(), 0);
}

QTEST_MAIN(TestListRequests)
#include "tst_listrequests.moc"
