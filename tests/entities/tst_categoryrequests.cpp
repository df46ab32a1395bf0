#include "api/enqueueapirequest.h"
#include "entities/requests/categoriesdeleteputapi.h"
#include "entities/requests/categorieslivenupputapi.h"
#include "entities/requests/categoriesputapi.h"
#include "entities/requests/ticketcategoryapi.h"
#include "entities/requests/ticketcategorypostapi.h"
#include "servicecall.h"

#include <QTest>

using namespace servicecall;

namespace {

// One category as the list request yields it.
struct Listed
{
    QString name;
    int id;
    int cntUse;
    bool operator==(const Listed &other) const
    {
        return name == other.name && id == other.id && cntUse == other.cntUse;
    }
};

// For the messages of failed comparisons.
char *toString(const Listed &c)
{
    return qstrdup(qPrintable(QStringLiteral("%1/%2/%3").arg(c.name).arg(c.id).arg(c.cntUse)));
}

QList<Listed> listed(const TicketCategoryAPI &api)
{
    QList<Listed> result;
    for (int i = 0; i < api.names().size(); ++i)
        result.append({api.names()[i], api.ids().value(i, -99), api.cntUses().value(i, -99)});
    if (api.ids().size() != api.names().size() || api.cntUses().size() != api.names().size())
        result.append({"lists of unequal length", 0, 0});
    return result;
}

} // namespace

Q_DECLARE_METATYPE(QList<Listed>)

class TestCategoryRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void list_data();
    void list();
    void listingAgainReplacesTheLists();
    void create();
    void createReplies_data();
    void createReplies();
    void change();
    void deleteAndLivenUp();

private:
    // Lists the categories of project 201 with a new request.
    QList<Listed> categories(bool suggested);
    template<typename Api, typename... Args> Api *run(Args... args)
    {
        auto *api = new Api(this);
        Outcome outcome(api);
        enqueueApiRequest(api, args...);
        if (!outcome.wait() || outcome.finished.isEmpty())
            qWarning() << "call did not finish";
        return api;
    }

    FakeService m_service;
};

void TestCategoryRequests::init()
{
    // A fresh session per case: the categories as seeded.
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

QList<Listed> TestCategoryRequests::categories(bool suggested)
{
    return listed(*run<TicketCategoryAPI>(201, suggested));
}

void TestCategoryRequests::list_data()
{
    QTest::addColumn<int>("project");
    QTest::addColumn<bool>("suggested");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<Listed>>("expected");

    QTest::newRow("regular") << 201 << false << QJsonObject()
                             << "filters[id_project]=201&filters[is_auto]=0"
                             << QList<Listed> {{"Frontend", 501, 3}, {"Backend", 502, 1}};
    QTest::newRow("suggested") << 201 << true << QJsonObject()
                               << "filters[id_project]=201&filters[is_auto]=1"
                               << QList<Listed> {{"Accessibility", 503, 0}};
    QTest::newRow("only a name")
        << 202 << false
        << reply("/categories", 200,
                 QJsonObject {{"categories", QJsonArray {QJsonObject {{"name", "Solo"}}}}})
        << "filters[id_project]=202&filters[is_auto]=0" << QList<Listed> {{"Solo", 0, 0}};
    QTest::newRow("no categories member")
        << 202 << false << reply("/categories", 200, QJsonObject {})
        << "filters[id_project]=202&filters[is_auto]=0" << QList<Listed> {};
    QTest::newRow("not JSON") << 202 << false << htmlReply("/categories", 200)
                              << "filters[id_project]=202&filters[is_auto]=0" << QList<Listed> {};
}

void TestCategoryRequests::list()
{
    QFETCH(int, project);
    QFETCH(bool, suggested);
    QFETCH(QJsonObject, script);
    QFETCH(QString, query);
    QFETCH(QList<Listed>, expected);
    if (!script.isEmpty())
        QVERIFY(m_service.script(script));
    auto *api = run<TicketCategoryAPI>(project, suggested);
    QCOMPARE(listed(*api), expected);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("GET"));
    QCOMPARE(request.value("path").toString(), QString("/categories"));
    QCOMPARE(QUrl::fromPercentEncoding(request.value("query").toString().toLatin1()), query);
    QVERIFY(FakeService::header(request, "Content-Type").isNull());
}

void TestCategoryRequests::listingAgainReplacesTheLists()
{
    auto *api = run<TicketCategoryAPI>(201, false);
    QCOMPARE(api->names().size(), 2);
    Outcome outcome(api);
    enqueueApiRequest(api, 201, true);
    QVERIFY(outcome.wait());
    QCOMPARE(listed(*api), (QList<Listed> {{"Accessibility", 503, 0}}));
}

void TestCategoryRequests::create()
{
    auto *api = run<TicketCategoryPostAPI>(201, QString("  QA "));
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("POST"));
    QCOMPARE(request.value("path").toString(), QString("/categories"));
    QCOMPARE(jsonBody(request),
             (QJsonObject {{"id_project", 201}, {"name", "  QA "}, {"cnt_use", 0}}));
    QCOMPARE(FakeService::header(request, "Content-Type"), QByteArray("application/json"));
    // The name as the service stored it, and the new id.
    QCOMPARE(api->name(), QString("QA"));
    QVERIFY(api->idCategory() > 504);
    QVERIFY(categories(false).contains(Listed {"QA", api->idCategory(), 0}));

    run<TicketCategoryPostAPI>(202, QString("Ops"), 4);
    QCOMPARE(jsonBody(lastRequest(m_service)).value("cnt_use").toInt(), 4);
}

void TestCategoryRequests::createReplies_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("no category member") << reply("/categories", 200, QJsonObject {}) << "" << -1;
    QTest::newRow("not JSON") << htmlReply("/categories", 200) << "Sent" << -1;
}

void TestCategoryRequests::createReplies()
{
    QFETCH(QJsonObject, script);
    QFETCH(QString, name);
    QFETCH(int, id);
    // An earlier creation's id does not survive the next call.
    auto *api = run<TicketCategoryPostAPI>(201, QString("First"));
    QVERIFY(api->idCategory() > 0);
    QVERIFY(m_service.script(script));
    Outcome outcome(api);
    enqueueApiRequest(api, 201, QString("Sent"));
    QVERIFY(outcome.wait());
    QCOMPARE(api->name(), name);
    QCOMPARE(api->idCategory(), id);
}

void TestCategoryRequests::change()
{
    run<CategoriesPutAPI>(502, QString("Server side"), 9);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("PUT"));
    QCOMPARE(request.value("path").toString(), QString("/categories/502"));
    QCOMPARE(request.value("query").toString(), QString());
    QCOMPARE(jsonBody(request), (QJsonObject {{"name", "Server side"}, {"cnt_use", 9}}));
    QVERIFY(categories(false).contains(Listed {"Server side", 502, 9}));
}

void TestCategoryRequests::deleteAndLivenUp()
{
    run<CategoriesDeletePutAPI>(QStringList {"501", "504"});
    QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QString("/categories/delete"));
    QCOMPARE(jsonBody(request), (QJsonObject {{"ids", QJsonArray {"501", "504"}}}));
    QVERIFY(request.value("body").toString().contains("\n    \"ids\""));
    QCOMPARE(categories(false), (QList<Listed> {{"Backend", 502, 1}}));

    run<CategoriesLivenUpPutAPI>(QStringList {"503"});
    request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("PUT"));
    QCOMPARE(request.value("path").toString(), QString("/categories/liven-up"));
    QCOMPARE(jsonBody(request), (QJsonObject {{"ids", QJsonArray {"503"}}}));
    QCOMPARE(categories(false), (QList<Listed> {{"Backend", 502, 1}, {"Accessibility", 503, 0}}));
    QCOMPARE(categories(true), QList<Listed> {});
}

QTEST_MAIN(TestCategoryRequests)
#include "tst_categoryrequests.moc"
