#include "api/enqueueapirequest.h"
#include "entities/entitycollection.h"
#include "entities/requests/ticketassignapi.h"
#include "entities/requests/ticketchangeblockapi.h"
#include "entities/requests/ticketchangebugapi.h"
#include "entities/requests/ticketchangecategoryapi.h"
#include "entities/requests/ticketchangenameapi.h"
#include "entities/requests/ticketchangepriorityapi.h"
#include "entities/requests/ticketchangestaredapi.h"
#include "entities/requests/ticketchangestaredcommentapi.h"
#include "entities/requests/ticketdueonapi.h"
#include "entities/requests/ticketinfoapi.h"
#include "entities/requests/ticketstatusapi.h"
#include "entities/requests/ticketwatchersapi.h"
#include "entities/ticket.h"
#include "servicecall.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace servicecall;

namespace {

// Tasks 301 and 302 are in the hub's collection; 303 is not.
const QByteArray kSharedTasks = R"([
    {"id": 301, "id_project": 201, "number": 7, "name": "Landing page", "priority_weight": 21},
    {"id": 302, "id_project": 201, "number": 8, "name": "Contact form", "priority_weight": 25,
     "is_starred": true}
])";

template<typename Api, typename... Args> Start start(Args... args)
{
    return [=](QObject *parent) {
        auto *api = new Api(parent);
        enqueueApiRequest(api, args...);
        return api;
    };
}

// Reads a request's result after its reply.
using Read = std::function<int(BaseAPI *)>;

template<typename Api, typename Value> Read read(Value (Api::*getter)() const)
{
    return [getter](BaseAPI *api) {
        return int((static_cast<Api *>(api)->*getter)());
    };
}

using ReadText = std::function<QString(BaseAPI *)>;

} // namespace

Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(ReadText)

class TestTicketRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sent_data();
    void sent();
    void flagsAfterReply_data();
    void flagsAfterReply();
    void priorityRefillsSharedTask();
    void starredTaskOutsideTheCollection();
    void infoFetchesByNumber();
    void refillLoadsTheThumbnail();
    void statusRefillsOwnTicket();
    void repliedValues_data();
    void repliedValues();
    void watchersFromReply();
    void nameAndCategoryProgress_data();
    void nameAndCategoryProgress();
    void failedCallKeepsValues();

private:
    // Runs one call and waits for its end; the request object is a child of
    // this test's parent object.
    BaseAPI *run(const Start &start, int calls = 1);

    FakeService m_service;
    QObject *m_parent = nullptr;
};

void TestTicketRequests::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestTicketRequests::init()
{
    // A fresh session per case: the service's tasks as seeded.
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    Globals::instance().tickets()->setFromJsonArray(QJsonDocument::fromJson(kSharedTasks).array());
    delete m_parent;
    m_parent = new QObject(this);
}

BaseAPI *TestTicketRequests::run(const Start &start, int calls)
{
    BaseAPI *api = start(m_parent);
    Outcome outcome(api);
    if (!outcome.wait(calls))
        qWarning() << "no reply in time";
    return api;
}

void TestTicketRequests::sent_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("info") << start<TicketInfoAPI>(7) << "GET"
                          << "/issues/view"
                          << "number=7" << QByteArray();
    QTest::newRow("status") << start<TicketStatusAPI>(301, QString("resolved")) << "PUT"
                            << "/issues/status"
                            << "id=301" << QByteArray(R"({"status": "resolved"})");
    QTest::newRow("assign") << start<TicketAssignAPI>(301, 102) << "PUT"
                            << "/issues/assign"
                            << "id=301" << QByteArray(R"({"id_assigned_user": 102})");
    QTest::newRow("block due date") << start<TicketChangeBlockAPI>(301, true) << "PUT"
                                    << "/issues/change-block-due-on"
                                    << "id=301" << QByteArray(R"({"is_block_due_on": true})");
    QTest::newRow("due date reset") << start<TicketDueOnAPI>(301, QString()) << "PUT"
                                    << "/issues/due-on"
                                    << "id=301" << QByteArray(R"({"dta_due_on": null})");
    QTest::newRow("due date") << start<TicketDueOnAPI>(301, QString("2024-03-05 00:00:00")) << "PUT"
                              << "/issues/due-on"
                              << "id=301" << QByteArray(R"({"dta_due_on": "2024-03-05 00:00:00"})");
    QTest::newRow("watchers, no change")
        << start<TicketWatchersAPI>(301, QList<int>(), QList<int>()) << "PUT"
        << "/issues/watchers"
        << "id=301" << QByteArray("{}");
    QTest::newRow("watchers, exclude")
        << start<TicketWatchersAPI>(301, QList<int> {5, 9}, QList<int>()) << "PUT"
        << "/issues/watchers"
        << "id=301" << QByteArray(R"({"id_watchers_exclude_add": [5, 9]})");
    QTest::newRow("watchers, both")
        << start<TicketWatchersAPI>(302, QList<int> {5}, QList<int> {102}) << "PUT"
        << "/issues/watchers"
        << "id=302"
        << QByteArray(R"({"id_watchers_exclude_add": [5], "id_watchers_exclude_del": [102]})");
    QTest::newRow("star") << start<TicketChangeStaredAPI>(301, true) << "PUT"
                          << "/issues/starred"
                          << "id=301" << QByteArray(R"({"is_starred": true})");
    QTest::newRow("bug") << start<TicketChangeBugAPI>(301, true) << "PUT"
                         << "/issues/301"
                         << "" << QByteArray(R"({"id": "301", "is_bug": 1})");
    QTest::newRow("priority") << start<TicketChangePriorityAPI>(301, 25) << "PUT"
                              << "/issues/priority"
                              << "id=301" << QByteArray(R"({"priority_weight": 25})");
    QTest::newRow("comment section star")
        << start<TicketChangeStaredCommentAPI>(401, QString("sec-1"), true) << "PUT"
        << "/comments/starred-section"
        << "id=401" << QByteArray(R"({"is_starred": true, "uid_section": "sec-1"})");
    QTest::newRow("name") << start<TicketChangeNameAPI>(301, QString("New title")) << "PUT"
                          << "/issues/301"
                          << "" << QByteArray(R"({"id": "301", "name": "New title"})");
    QTest::newRow("no category") << start<TicketChangeCategoryAPI>(301, -1) << "PUT"
                                 << "/issues/301"
                                 << "" << QByteArray(R"({"id": "301", "id_category": 0})");
    QTest::newRow("category") << start<TicketChangeCategoryAPI>(302, 502) << "PUT"
                              << "/issues/302"
                              << "" << QByteArray(R"({"id": "302", "id_category": 502})");
}

void TestTicketRequests::sent()
{
    QFETCH(Start, start);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, body);

    BaseAPI *api = start(m_parent);
    Outcome outcome(api);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1); // the service took the body as it is
    const QString mismatch = sentMismatch(lastRequest(m_service), method, path, query, body);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestTicketRequests::flagsAfterReply_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QJsonObject>("script"); // empty: the service's own reply
    QTest::addColumn<Read>("read");
    QTest::addColumn<int>("expected");

    const Read priority = read(&TicketChangePriorityAPI::priorityWeight);
    const Read starred = read(&TicketChangeStaredAPI::isStarred);
    const Read bug = read(&TicketChangeBugAPI::isBug);
    const Read sectionStar = read(&TicketChangeStaredCommentAPI::isStarred);
    const QJsonObject html = htmlReply("/issues*", 200);

    QTest::newRow("priority 25: index 4")
        << start<TicketChangePriorityAPI>(301, 25) << QJsonObject() << priority << 4;
    QTest::newRow("priority, not JSON: -1")
        << start<TicketChangePriorityAPI>(301, 25) << html << priority << -1;
    QTest::newRow("priority, task outside the collection: its index")
        << start<TicketChangePriorityAPI>(303, 23) << QJsonObject() << priority << 2;
    QTest::newRow("star, shared task: its star")
        << start<TicketChangeStaredAPI>(301, true) << QJsonObject() << starred << 1;
    QTest::newRow("unstar, shared task: its star")
        << start<TicketChangeStaredAPI>(302, false) << QJsonObject() << starred << 0;
    QTest::newRow("star, not JSON: inverted")
        << start<TicketChangeStaredAPI>(301, true) << html << starred << 0;
    QTest::newRow("star, task outside the collection: inverted")
        << start<TicketChangeStaredAPI>(303, true) << QJsonObject() << starred << 0;
    QTest::newRow("bug, shared task: its flag")
        << start<TicketChangeBugAPI>(301, true) << QJsonObject() << bug << 1;
    QTest::newRow("bug, not JSON: inverted")
        << start<TicketChangeBugAPI>(301, true) << htmlReply("/issues/301", 200) << bug << 0;
    QTest::newRow("no bug, task outside the collection: inverted")
        << start<TicketChangeBugAPI>(303, false) << QJsonObject() << bug << 1;
    QTest::newRow("section star, JSON: as sent")
        << start<TicketChangeStaredCommentAPI>(401, QString("s"), true) << QJsonObject()
        << sectionStar << 1;
    QTest::newRow("section star, not JSON: inverted")
        << start<TicketChangeStaredCommentAPI>(401, QString("s"), true)
        << htmlReply("/comments/starred-section", 200) << sectionStar << 0;
}

void TestTicketRequests::flagsAfterReply()
{
    QFETCH(Start, start);
    QFETCH(QJsonObject, script);
    QFETCH(Read, read);
    QFETCH(int, expected);
    if (!script.isEmpty())
        QVERIFY(m_service.script(script));
    BaseAPI *api = run(start);
    QCOMPARE(read(api), expected);
}

void TestTicketRequests::priorityRefillsSharedTask()
{
    Ticket *shared = Globals::instance().ticketById(301);
    QSignalSpy updated(shared, &EntityBase::dataUpdated);
    auto *api
        = static_cast<TicketChangePriorityAPI *>(run(start<TicketChangePriorityAPI>(301, 25)));
    QCOMPARE(api->priorityWeight(), 4);
    QCOMPARE(shared->priorityWeight(), 25);
    QCOMPARE(shared->priorityIndex(), 4);
    QCOMPARE(api->ticket()->id(), 301);
    QCOMPARE(api->ticket()->priorityIndex(), 4);
    QCOMPARE(updated.count(), 1);
}

void TestTicketRequests::starredTaskOutsideTheCollection()
{
    auto *api = static_cast<TicketChangeStaredAPI *>(run(start<TicketChangeStaredAPI>(303, true)));
    QCOMPARE(api->isStarred(), false);
    QCOMPARE(api->ticket()->id(), 303);
    QCOMPARE(api->ticket()->isStarred(), true);
    QVERIFY(!Globals::instance().ticketById(303));
}

void TestTicketRequests::infoFetchesByNumber()
{
    auto *api = static_cast<TicketInfoAPI *>(run(start<TicketInfoAPI>(8)));
    QCOMPARE(api->number(), 8);
    QCOMPARE(api->idTicket(), 302);
    QCOMPARE(api->idProject(), 201);
    QCOMPARE(api->ticket()->name(), QString("Contact form"));

    // The same object again: the ticket is cleared before each call, and a
    // reply that is no JSON leaves it so.
    QVERIFY(m_service.script(htmlReply("/issues/view", 200)));
    enqueueApiRequest(api, 7);
    Outcome outcome(api);
    QVERIFY(outcome.wait());
    QCOMPARE(api->number(), 7);
    QCOMPARE(api->idTicket(), -1);
}

void TestTicketRequests::refillLoadsTheThumbnail()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    QVERIFY(m_service.script(QJsonObject {{"path", "/thumbs/302.png"},
                                          {"bodyBase64", QString::fromLatin1(png.toBase64())}}));
    const QJsonObject issue {
        {"id", 302}, {"thumb", QJsonObject {{"url", m_service.baseUrl() + "/thumbs/302.png"}}}};
    QVERIFY(m_service.script(reply("/issues/view", 200, QJsonObject {{"issue", issue}})));

    auto *api = new TicketInfoAPI(m_parent);
    QSignalSpy updated(api->ticket(), &EntityBase::dataUpdated);
    enqueueApiRequest(api, 8);
    // The refill is announced at once, the thumbnail when it has arrived.
    QVERIFY(QTest::qWaitFor([&] { return !api->ticket()->thumbPixmap().isNull(); }, 10000));
    QCOMPARE(api->ticket()->thumbPixmap().size(), QSize(24, 16));
    QCOMPARE(updated.count(), 2);

    // Without a thumbnail the refill announces itself at once.
    Ticket ticket;
    QSignalSpy now(&ticket, &EntityBase::dataUpdated);
    ticket.fromJson(QJsonObject {{"id", 1}});
    QCOMPARE(now.count(), 1);
    QVERIFY(ticket.thumbPixmap().isNull());
}

void TestTicketRequests::statusRefillsOwnTicket()
{
    auto *api
        = static_cast<TicketStatusAPI *>(run(start<TicketStatusAPI>(303, QString("resolved"))));
    QCOMPARE(api->status(), QString("resolved"));
    QCOMPARE(api->ticket()->id(), 303);
    QCOMPARE(api->ticket()->status(), QString("resolved"));
    QVERIFY(api->ticket()->isBug());
}

void TestTicketRequests::repliedValues_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<ReadText>("read");
    QTest::addColumn<QString>("expected");

    const ReadText dueOn = [](BaseAPI *api) {
        return static_cast<TicketDueOnAPI *>(api)->dtaDueOn();
    };
    const ReadText assignee = [](BaseAPI *api) {
        return QString::number(static_cast<TicketAssignAPI *>(api)->idAssignedUser());
    };
    const ReadText block = [](BaseAPI *api) {
        return QString::number(static_cast<TicketChangeBlockAPI *>(api)->isBlockDueOn());
    };
    const QString date = "2024-03-05 00:00:00";
    QTest::newRow("due date set") << start<TicketDueOnAPI>(301, date) << QJsonObject() << dueOn
                                  << date;
    QTest::newRow("due date reset: null is empty")
        << start<TicketDueOnAPI>(301, QString()) << QJsonObject() << dueOn << QString();
    QTest::newRow("due date, not JSON: as sent")
        << start<TicketDueOnAPI>(301, date) << htmlReply("/issues/due-on", 200) << dueOn << date;
    QTest::newRow("assignee") << start<TicketAssignAPI>(301, 102) << QJsonObject() << assignee
                              << "102";
    QTest::newRow("assignee missing in reply: 0")
        << start<TicketAssignAPI>(301, 102) << reply("/issues/assign", 200, QJsonObject {})
        << assignee << "0";
    QTest::newRow("block") << start<TicketChangeBlockAPI>(301, true) << QJsonObject() << block
                           << "1";
    QTest::newRow("block missing in reply: false")
        << start<TicketChangeBlockAPI>(301, true)
        << reply("/issues/change-block-due-on", 200, QJsonObject {{"issue", QJsonObject {}}})
        << block << "0";
}

void TestTicketRequests::repliedValues()
{
    QFETCH(Start, start);
    QFETCH(QJsonObject, script);
    QFETCH(ReadText, read);
    QFETCH(QString, expected);
    if (!script.isEmpty())
        QVERIFY(m_service.script(script));
    QCOMPARE(read(run(start)), expected);
}

void TestTicketRequests::watchersFromReply()
{
    const QJsonObject issue {
        {"id", 301},
        {"watchersExclude",
         QJsonArray {QJsonObject {{"id_user", 5}}, QJsonObject {}, QJsonObject {{"id_user", 9}}}}};
    QVERIFY(m_service.script(reply("/issues/watchers", 200, QJsonObject {{"issue", issue}})));
    auto *api = static_cast<TicketWatchersAPI *>(
        run(start<TicketWatchersAPI>(301, QList<int> {5, 9}, QList<int>())));
    QCOMPARE(api->watchersExclude(), (QList<int> {5, 9}));

    // The service's own bookkeeping: 102 excluded, then taken out again.
    auto *again = static_cast<TicketWatchersAPI *>(
        run(start<TicketWatchersAPI>(302, QList<int> {7}, QList<int> {102})));
    QCOMPARE(again->watchersExclude(), (QList<int> {7}));
}

void TestTicketRequests::nameAndCategoryProgress_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<bool>("inProgress");
    QTest::addColumn<QString>("sharedName");
    QTest::addColumn<int>("sharedCategory");

    const auto name = start<TicketChangeNameAPI>(301, QString("new title"));
    const auto category = start<TicketChangeCategoryAPI>(301, 502);
    const auto noCategory = start<TicketChangeCategoryAPI>(301, -1);
    QTest::newRow("name changed") << name << QJsonObject() << false << "New title" << 501;
    QTest::newRow("name, HTTP error")
        << name << reply("/issues/301", 400, QJsonObject {}) << true << "Landing page" << -1;
    QTest::newRow("name, not JSON")
        << name << htmlReply("/issues/301", 200) << true << "Landing page" << -1;
    QTest::newRow("name of a task outside the collection")
        << start<TicketChangeNameAPI>(303, QString("x")) << QJsonObject() << true << "Landing page"
        << -1;
    QTest::newRow("category changed")
        << category << QJsonObject() << false << "Landing page" << 502;
    QTest::newRow("category removed")
        << noCategory << QJsonObject() << false << "Landing page" << -1;
    QTest::newRow("category, HTTP error")
        << category << htmlReply("/issues/301", 502) << true << "Landing page" << -1;
}

void TestTicketRequests::nameAndCategoryProgress()
{
    QFETCH(Start, start);
    QFETCH(QJsonObject, script);
    QFETCH(bool, inProgress);
    QFETCH(QString, sharedName);
    QFETCH(int, sharedCategory);
    if (!script.isEmpty())
        QVERIFY(m_service.script(script));
    BaseAPI *api = run(start);
    const bool progress = qobject_cast<TicketChangeNameAPI *>(api)
        ? static_cast<TicketChangeNameAPI *>(api)->isInProgress()
        : static_cast<TicketChangeCategoryAPI *>(api)->isInProgress();
    QCOMPARE(progress, inProgress);
    const Ticket *shared = Globals::instance().ticketById(301);
    QCOMPARE(shared->name(), sharedName);
    QCOMPARE(shared->idCategory(), sharedCategory);
}

void TestTicketRequests::failedCallKeepsValues()
{
    QVERIFY(m_service.script(htmlReply("/issues/priority", 500)));
    auto *api
        = static_cast<TicketChangePriorityAPI *>(run(start<TicketChangePriorityAPI>(301, 25)));
    QCOMPARE(api->priorityWeight(), 25);
    QCOMPARE(Globals::instance().ticketById(301)->priorityWeight(), 21);
    QCOMPARE(api->ticket()->id(), -1);
}

QTEST_MAIN(TestTicketRequests)
#include "tst_ticketrequests.moc"
