#include "testrequests.h"

#include "api/enqueueapirequest.h"
#include "api/serviceconstants.h"
#include "fakeservice.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

class TestGetApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QVERIFY(m_service.clearRequests()); }
    void firstRequestAsksForPageOne_data();
    void firstRequestAsksForPageOne();
    void pageMoves();
    void pagingHeaders_data();
    void pagingHeaders();

private:
    // Sends through send, waits for the reply and returns the "page" and
    // "per-page" items it asked for ("" when nothing was sent).
    QString sendAndWait(TestGet &api, const std::function<void()> &send);

    FakeService m_service;
};

void TestGetApi::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
}

QString TestGetApi::sendAndWait(TestGet &api, const std::function<void()> &send)
{
    const int before = m_service.requests().size();
    QSignalSpy finished(&api, &BaseAPI::finished);
    send();
    if (!api.isBusy())
        return QString();
    if (!finished.wait(10000))
        return QStringLiteral("no reply");
    const QJsonArray requests = m_service.requests();
    if (requests.size() != before + 1)
        return QStringLiteral("%1 requests").arg(requests.size() - before);
    const QUrlQuery query(requests.last().toObject().value("query").toString());
    return QStringLiteral("page %1 of %2")
        .arg(query.queryItemValue("page"), query.queryItemValue("per-page"));
}

void TestGetApi::firstRequestAsksForPageOne_data()
{
    QTest::addColumn<bool>("smallPage");
    QTest::addColumn<QString>("asked");
    QTest::newRow("default size") << false << "page 1 of 1000";
    QTest::newRow("small pages") << true << "page 1 of 20";
}

void TestGetApi::firstRequestAsksForPageOne()
{
    QFETCH(bool, smallPage);
    QFETCH(QString, asked);
    TestGet api(QStringLiteral("test/items"));
    api.setSmallPage(smallPage);
    QCOMPARE(api.currentPage(), 1);
    QCOMPARE(sendAndWait(api, [&] { QVERIFY(enqueueApiRequest(&api, QString())); }), asked);
}

void TestGetApi::pageMoves()
{
    // 45 items in pages of 20: three pages.
    TestGet api(QStringLiteral("test/items"));
    api.setPerPage(20);
    QCOMPARE(sendAndWait(api, [&] { api.enqueue(); }), QStringLiteral("page 1 of 20"));
    QCOMPARE(api.pageCount(), 3);
    QCOMPARE(api.totalCount(), 45);
    QVERIFY(api.hasNextPage());
    QCOMPARE(sendAndWait(api, [&] { api.sendNextPage(); }), QStringLiteral("page 2 of 20"));
    QCOMPARE(api.currentPage(), 2);
    // A queued send asks for the current page again, the previous move for
    // the one before it.
    QCOMPARE(sendAndWait(api, [&] { api.enqueue(); }), QStringLiteral("page 2 of 20"));
    QCOMPARE(sendAndWait(api, [&] { api.sendPreviousPage(); }), QStringLiteral("page 1 of 20"));
    QCOMPARE(sendAndWait(api, [&] { api.sendPreviousPage(); }), QStringLiteral("page 1 of 20"));
    QCOMPARE(sendAndWait(api, [&] { api.sendNextPage(); }), QStringLiteral("page 2 of 20"));
    QCOMPARE(sendAndWait(api, [&] { api.sendNextPage(); }), QStringLiteral("page 3 of 20"));
    QVERIFY(!api.hasNextPage());
    QCOMPARE(api.replyBody.count("\"id\""), 5);
    // After the last page the next move sends nothing.
    QSignalSpy started(&api, &BaseAPI::started);
    QCOMPARE(sendAndWait(api, [&] { api.sendNextPage(); }), QString());
    QCOMPARE(started.count(), 0);
    QCOMPARE(sendAndWait(api, [&] { api.sendFirstPage(); }), QStringLiteral("page 1 of 20"));
    // A filter change starts over.
    api.resetPage();
    QCOMPARE(sendAndWait(api, [&] { api.sendNextPage(); }), QStringLiteral("page 1 of 20"));
}

void TestGetApi::pagingHeaders_data()
{
    QTest::addColumn<QString>("headers");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<bool>("hasNextPage");
    QTest::addColumn<QString>("nextAsked");
    QTest::newRow("server page size")
        << R"({"X-Pagination-Page-Count":"4","X-Pagination-Current-Page":"2","X-Pagination-Per-Page":"50","X-Pagination-Total-Count":"170"})"
        << 2 << 4 << true << "page 2 of 50";
    QTest::newRow("no pages")
        << R"({"X-Pagination-Page-Count":"0","X-Pagination-Current-Page":"1","X-Pagination-Per-Page":"20"})"
        << 1 << 0 << false << "page 1 of 20";
    QTest::newRow("no paging headers") << "{}" << 1 << 0 << false << "page 1 of 1000";
    QTest::newRow("page count without page size")
        << R"({"X-Pagination-Page-Count":"3","X-Pagination-Current-Page":"1"})" << 1 << 3 << true
        << "page 1 of 1000";
}

void TestGetApi::pagingHeaders()
{
    QFETCH(QString, headers);
    QFETCH(int, currentPage);
    QFETCH(int, pageCount);
    QFETCH(bool, hasNextPage);
    QFETCH(QString, nextAsked);
    QJsonObject entry {{"path", "/test/paged"}, {"json", QJsonArray()}};
    entry.insert("headers", QJsonDocument::fromJson(headers.toUtf8()).object());
    QVERIFY(m_service.script(entry));
    TestGet api(QStringLiteral("test/paged"));
    QCOMPARE(sendAndWait(api, [&] { api.enqueue(); }), QStringLiteral("page 1 of 1000"));
    QCOMPARE(api.currentPage(), currentPage);
    QCOMPARE(api.pageCount(), pageCount);
    QCOMPARE(api.hasNextPage(), hasNextPage);

    // A failed reply leaves the paging fields as they were.
    QVERIFY(m_service.script(QJsonObject {{"path", "/test/paged"}, {"status", 404}}));
    QSignalSpy error(&api, &BaseAPI::error);
    api.enqueue();
    QVERIFY(error.wait());
    QCOMPARE(api.currentPage(), currentPage);
    QCOMPARE(api.hasNextPage(), hasNextPage);

    QVERIFY(m_service.script(QJsonObject {{"path", "/test/paged"}, {"json", QJsonArray()}}));
    QCOMPARE(sendAndWait(api, [&] { api.enqueue(); }), nextAsked);
}

QTEST_MAIN(TestGetApi)
#include "tst_getapi.moc"
