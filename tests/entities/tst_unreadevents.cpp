#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/requests/neweventapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/ticket.h"
#include "servicecall.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace servicecall;

// The unread event counts of tasks and of projects against the fake service:
// which counts a reply writes, which it leaves, what it announces, and how
// the pushed comment events drive the task counts.
class TestUnreadEvents : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void taskCounts_data();
    void taskCounts();
    void socketEventsQueueTaskRequests();
    void projectRequest();
    void projectCounts_data();
    void projectCounts();

private:
    FakeService m_service;
    QObject *m_parent = nullptr;
};

void TestUnreadEvents::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    delete m_parent;
    m_parent = new QObject(this);
}

void TestUnreadEvents::taskCounts_data()
{
    QTest::addColumn<QJsonObject>("scripted"); // empty: the service's own counts
    QTest::addColumn<QList<int>>("counts"); // of tasks 301, 302, 303
    QTest::addColumn<QList<int>>("updates"); // dataUpdated of each

    auto issues = [](const QJsonArray &array) {
        return reply("/issues/with-unread-events", 200, QJsonObject {{"issues", array}});
    };
    auto issue = [](const QJsonValue &id, const QJsonValue &count) {
        QJsonObject object {{"id", id}};
        if (!count.isUndefined())
            object.insert("unread_events", count);
        return object;
    };
    const QList<int> unchanged {1, 4, 0};
    const QList<int> silent {0, 0, 0};

    QTest::newRow("service counts")
        << QJsonObject() << QList<int>({2, 4, 5}) << QList<int>({1, 0, 1});
    QTest::newRow("raise and lower")
        << issues({issue(301, 3), issue(302, 0)}) << QList<int>({3, 0, 0}) << QList<int>({1, 1, 0});
    QTest::newRow("same count") << issues({issue(301, 1), issue(302, 4)}) << unchanged << silent;
    QTest::newRow("count missing") << issues({issue(302, QJsonValue::Undefined)})
                                   << QList<int>({1, 0, 0}) << QList<int>({0, 1, 0});
    QTest::newRow("string values") << issues({issue("301", 9), issue(302, "7")})
                                   << QList<int>({1, 0, 0}) << QList<int>({0, 1, 0});
    QTest::newRow("fraction") << issues({issue(301, 2.5)}) << QList<int>({0, 4, 0})
                              << QList<int>({1, 0, 0});
    QTest::newRow("listed twice") << issues({issue(303, 5), issue(303, 6)}) << QList<int>({1, 4, 6})
                                  << QList<int>({0, 0, 2});
    QTest::newRow("unknown task") << issues({issue(999, 3)}) << unchanged << silent;
    QTest::newRow("not an object")
        << issues({5, issue(303, 2)}) << QList<int>({1, 4, 2}) << QList<int>({0, 0, 1});
    QTest::newRow("empty") << issues({}) << unchanged << silent;
    QTest::newRow("issues not an array")
        << reply("/issues/with-unread-events", 200, QJsonObject {{"issues", QJsonObject()}})
        << unchanged << silent;
    QTest::newRow("not JSON") << htmlReply("/issues/with-unread-events", 200) << unchanged
                              << silent;
    QTest::newRow("server error") << reply("/issues/with-unread-events", 500,
                                           QJsonObject {{"message", "down"}})
                                  << unchanged << silent;
}

void TestUnreadEvents::taskCounts()
{
    QFETCH(QJsonObject, scripted);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, updates);

    EntityCollection *tickets = Globals::instance().tickets();
    tickets->setFromJsonArray(QJsonArray {
        QJsonObject {{"id", 301}, {"number", 7}, {"unread_events", 1}},
        QJsonObject {{"id", 302}, {"number", 8}, {"unread_events", 4}},
        QJsonObject {{"id", 303}, {"number", 3}},
    });
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (EntityBase *ticket : tickets->constList())
        spies.append(std::make_shared<QSignalSpy>(ticket, &EntityBase::dataUpdated));
    if (!scripted.isEmpty())
        m_service.script(scripted);

    auto *api = new UnreadTicketCommentsAPI(tickets, m_parent);
    Outcome outcome(api);
    api->enqueue();
    QVERIFY(outcome.wait());
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(Globals::instance().ticketAt(row)->unreadEvents(), counts.at(row));
        QCOMPARE(spies.at(row)->count(), updates.at(row));
    }
}

void TestUnreadEvents::socketEventsQueueTaskRequests()
{
    Globals::instance().tickets()->setFromJsonArray(
        QJsonArray {QJsonObject {{"id", 301}, {"number", 7}}});
    m_service.script(QJsonObject {{"path", "/issues/with-unread-events"},
                                  {"json", QJsonObject {{"issues", QJsonArray()}}},
                                  {"delayMs", 300}});
    SocketIO socket;
    auto *api = new UnreadTicketCommentsAPI(Globals::instance().tickets(), m_parent);
    connect(&socket, &SocketIO::newIssueCommentRequested, api, &BaseAPI::enqueue);
    Outcome outcome(api);
    for (int i = 0; i < 3; ++i)
        emit socket.newIssueCommentRequested(500 + i, 301, false);
    QVERIFY(outcome.wait(3));
    QCOMPARE(outcome.finished.count(), 3);

    // One after the other: the second went out after the delayed first reply.
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 3);
    const qint64 first = qint64(requests.at(0).toObject().value("at").toDouble());
    const qint64 second = qint64(requests.at(1).toObject().value("at").toDouble());
    QVERIFY2(second - first >= 250, qPrintable(QString::number(second - first)));
    QCOMPARE(Globals::instance().ticketAt(0)->unreadEvents(), 2);
}

void TestUnreadEvents::projectRequest()
{
    auto *api = new NewEventAPI(m_parent);
    Outcome outcome(api);
    enqueueApiRequest(api);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("GET"));
    QCOMPARE(request.value("path").toString(), QString("/events/counts-by-project-unread"));
    QCOMPARE(request.value("query").toString(), QString()); // no paging items
    QVERIFY(FakeService::header(request, "Content-Type").isNull());
}

void TestUnreadEvents::projectCounts_data()
{
    QTest::addColumn<QJsonObject>("scripted"); // empty: the service's own counts
    QTest::addColumn<QList<int>>("counts"); // of projects 12, 15 and 201
    QTest::addColumn<QList<int>>("totals"); // countChanged, in order

    auto reply = [](const QJsonArray &array) {
        return servicecall::reply("/events/counts-by-project-unread", 200,
                                  QJsonObject {{"counts_by_project", array}});
    };
    auto count = [](const QJsonValue &id, const QJsonValue &value) {
        return QJsonObject {{"id_project", id}, {"count", value}};
    };
    const QList<int> cleared {0, 0, 0};

    // The service sends 201 with "3" and 202 (not held) with "1".
    QTest::newRow("service counts") << QJsonObject() << QList<int>({0, 0, 3}) << QList<int>({3});
    QTest::newRow("decimal texts")
        << reply({count("12", "3"), count("15", "2")}) << QList<int>({3, 2, 0}) << QList<int>({5});
    QTest::newRow("count as number")
        << reply({count("12", 3), count("15", "2")}) << QList<int>({0, 2, 0}) << QList<int>({2});
    QTest::newRow("id as number") << reply({count(12, "3"), count("15", "2")})
                                  << QList<int>({0, 2, 0}) << QList<int>({2});
    QTest::newRow("not decimal") << reply({count("12", "3a"), count("15", "0x2")}) << cleared
                                 << QList<int>({0});
    QTest::newRow("unknown project") << reply({count("99", "4")}) << cleared << QList<int>({0});
    QTest::newRow("listed twice") << reply({count("12", "3"), count("12", "4")})
                                  << QList<int>({4, 0, 0}) << QList<int>({7});
    QTest::newRow("empty") << reply({}) << cleared << QList<int>({0});
    QTest::newRow("key missing") << servicecall::reply("/events/counts-by-project-unread", 200,
                                                       QJsonObject())
                                 << cleared << QList<int>({0});
    QTest::newRow("not JSON") << htmlReply("/events/counts-by-project-unread", 200) << cleared
                              << QList<int>({0});
    QTest::newRow("total beyond int")
        << reply({count("12", "2147483647"), count("15", "2147483647")})
        << QList<int>({2147483647, 2147483647, 0}) << QList<int>({2147483647});
    QTest::newRow("server error") << servicecall::reply("/events/counts-by-project-unread", 500,
                                                        QJsonObject {{"message", "down"}})
                                  << QList<int>({1, 0, 7}) << QList<int>();
}

void TestUnreadEvents::projectCounts()
{
    QFETCH(QJsonObject, scripted);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, totals);

    Globals &globals = Globals::instance();
    globals.projects()->setFromJsonArray(QJsonArray {
        QJsonObject {{"id", 12}, {"name", "Alpha"}},
        QJsonObject {{"id", 15}, {"name", "Beta"}},
        QJsonObject {{"id", 201}, {"name", "Website"}},
    });
    // Row 0 is the "All projects" entry.
    globals.projectAt(1)->setEventsCount(1);
    globals.projectAt(3)->setEventsCount(7);
    if (!scripted.isEmpty())
        m_service.script(scripted);

    auto *api = new NewEventAPI(m_parent);
    QSignalSpy changed(api, &NewEventAPI::countChanged);
    Outcome outcome(api);
    enqueueApiRequest(api);
    QVERIFY(outcome.wait());
    QList<int> emitted;
    for (const auto &arguments : changed)
        emitted.append(arguments.first().toInt());
    QCOMPARE(emitted, totals);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(globals.projectAt(row + 1)->eventsCount(), counts.at(row));
}

QTEST_MAIN(TestUnreadEvents)
#include "tst_unreadevents.moc"
