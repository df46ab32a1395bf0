#include "testrequests.h"

#include "api/enqueueapirequest.h"
#include "api/serviceconstants.h"
#include "fakeservice.h"
#include "logcapture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

class TestEnqueueApiRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_service.clearRequests()); }
    void idleObjectSendsAtOnce();
    void busyObjectQueuesInOrder_data();
    void busyObjectQueuesInOrder();
    void destroyedObjectSendsNothingQueued();
    void objectsQueueIndependently();

private:
    // The "tag" items of the recorded requests, in the order they arrived.
    QStringList recordedTags();

    FakeService m_service;
};

void TestEnqueueApiRequest::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
}

QStringList TestEnqueueApiRequest::recordedTags()
{
    QStringList tags;
    for (const QJsonValue &request : m_service.requests())
        tags.append(QUrlQuery(request.toObject().value("query").toString()).queryItemValue("tag"));
    return tags;
}

void TestEnqueueApiRequest::idleObjectSendsAtOnce()
{
    LogCapture log;
    TestGet api(QStringLiteral("test/items"));
    QSignalSpy finished(&api, &BaseAPI::finished);
    QVERIFY(enqueueApiRequest(&api, QStringLiteral("one")));
    QVERIFY(api.isBusy());
    QVERIFY(finished.wait());
    QCOMPARE(recordedTags(), QStringList {"one"});
    QVERIFY(!log.contains(QStringLiteral("queueing")));
}

void TestEnqueueApiRequest::busyObjectQueuesInOrder_data()
{
    // How the request in flight ends; the queued calls go out after it
    // whatever the outcome.
    QTest::addColumn<int>("firstStatus");
    QTest::newRow("success") << 200;
    QTest::newRow("not found") << 404;
    QTest::newRow("unauthorized") << 401;
}

void TestEnqueueApiRequest::busyObjectQueuesInOrder()
{
    QFETCH(int, firstStatus);
    QVERIFY(m_service.script(QJsonObject {{"path", "/test/items"},
                                          {"status", firstStatus},
                                          {"json", QJsonArray()},
                                          {"delayMs", 300}}));
    LogCapture log;
    TestGet api(QStringLiteral("test/items"));
    QStringList events;
    connect(&api, &BaseAPI::started, this, [&] { events << "started"; });
    connect(&api, &BaseAPI::finished, this, [&] { events << "finished"; });
    connect(&api, &BaseAPI::error, this, [&] { events << "error"; });
    connect(&api, &BaseAPI::authenticationError, this, [&] { events << "auth"; });

    QVERIFY(enqueueApiRequest(&api, QStringLiteral("a")));
    QVERIFY(!enqueueApiRequest(&api, QStringLiteral("b")));
    QVERIFY(!enqueueApiRequest(&api, QStringLiteral("c")));
    QVERIFY(!enqueueApiRequest(&api, QStringLiteral("b")));
    QCOMPARE(log.count(QStringLiteral("TestGet is busy, queueing api call...")), 3);
    QTRY_COMPARE(events.count(QStringLiteral("finished")) + (firstStatus == 200 ? 0 : 1), 4);

    QCOMPARE(recordedTags(), (QStringList {"a", "b", "c", "b"}));
    const QString firstEnd = firstStatus == 200 ? "finished"
        : firstStatus == 401                    ? "auth"
                                                : "error";
    QCOMPARE(events,
             (QStringList {"started", firstEnd, "started", "finished", "started", "finished",
                           "started", "finished"}));
    // One request at a time: each left after the one before had been answered.
    const QJsonArray requests = m_service.requests();
    QVERIFY(requests.at(1).toObject().value("at").toDouble()
            >= requests.at(0).toObject().value("at").toDouble() + 290);
}

void TestEnqueueApiRequest::destroyedObjectSendsNothingQueued()
{
    QVERIFY(m_service.script(QJsonObject {{"path", "/test/items"}, {"delayMs", 300}}));
    auto *api = new TestGet(QStringLiteral("test/items"));
    QVERIFY(enqueueApiRequest(api, QStringLiteral("first")));
    QVERIFY(!enqueueApiRequest(api, QStringLiteral("never")));
    delete api;
    QTest::qWait(600);
    QCOMPARE(recordedTags(), QStringList {"first"});
}

void TestEnqueueApiRequest::objectsQueueIndependently()
{
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/test/items"}, {"delayMs", 400}, {"json", QJsonArray()}}));
    TestGet slow(QStringLiteral("test/items"));
    TestGet other(QStringLiteral("test/items"));
    QVERIFY(enqueueApiRequest(&slow, QStringLiteral("slow")));
    QTest::qWait(50);
    QVERIFY(enqueueApiRequest(&other, QStringLiteral("other")));
    QSignalSpy otherDone(&other, &BaseAPI::finished);
    QVERIFY(otherDone.wait());
    QVERIFY(slow.isBusy());
}

QTEST_MAIN(TestEnqueueApiRequest)
#include "tst_enqueueapirequest.moc"
