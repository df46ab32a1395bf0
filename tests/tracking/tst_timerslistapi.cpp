#include "api/apirequest.h"
#include "api/enqueueapirequest.h"
#include "entities/entitycollection.h"
#include "servicecall.h"
#include "tracking/requests/issuesstatsapi.h"
#include "tracking/timer.h"

#include <QPointer>

using namespace servicecall;

namespace {

using Filters = QMap<QString, QString>;
using Items = QList<QPair<QString, QString>>;

// A list request of its own path, for the shared query and reply handling.
class ListProbe : public TimersListAPI
{
    Q_OBJECT

public:
    using TimersListAPI::TimersListAPI;

protected:
    QNetworkRequest request() override
    {
        QUrlQuery query;
        addQuery(query);
        return ApiRequest::plain(ApiRequest::url(QStringLiteral("timers/probe"), query));
    }
};

QJsonArray timersJson(std::initializer_list<int> ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(QJsonObject {{"id", id}, {"spent_sec", id * 10}});
    return array;
}

} // namespace

Q_DECLARE_METATYPE(Filters)
Q_DECLARE_METATYPE(Items)

class TestTimersListAPI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void query_data();
    void query();
    void statsQueryOrder();
    void reply_data();
    void reply();
    void failureKeepsTheList();
    void queuedCallsKeepTheirFilters();
    void seededStats_data();
    void seededStats();

private:
    // Sends one call and waits for its end.
    bool send(TimersListAPI *api, const Filters &filters, const QStringList &sort = {});

    FakeService m_service;
    EntityCollection *m_timers = nullptr;
};

void TestTimersListAPI::initTestCase()
{
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestTimersListAPI::init()
{
    delete m_timers;
    m_timers = new EntityCollection(newTimer, this);
    m_service.clearRequests();
}

bool TestTimersListAPI::send(TimersListAPI *api, const Filters &filters, const QStringList &sort)
{
    Outcome outcome(api);
    if (auto *stats = qobject_cast<IssuesStatsAPI *>(api))
        enqueueApiRequest(stats, filters);
    else
        enqueueApiRequest(api, filters, sort);
    return outcome.wait();
}

void TestTimersListAPI::query_data()
{
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<QStringList>("sort");
    QTest::addColumn<Items>("expected");
    QTest::newRow("nothing") << Filters() << QStringList()
                             << Items {{"per-page", "1000"}, {"page", "1"}, {"sort", ""}};
    QTest::newRow("filters by name, sort joined")
        << Filters {{"id_user", "42"}, {"dta_from", "2024-05-07T00:00:00"}}
        << QStringList {"-dta", "id"}
        << Items {{"per-page", "1000"},
                  {"page", "1"},
                  {"filters[dta_from]", "2024-05-07T00:00:00"},
                  {"filters[id_user]", "42"},
                  {"sort", "-dta,id"}};
    QTest::newRow("delimiters in a value")
        << Filters {{"note_hash", "a&b=c+d#e f"}} << QStringList {"x+y"}
        << Items {{"per-page", "1000"},
                  {"page", "1"},
                  {"filters[note_hash]", "a&b=c+d#e f"},
                  {"sort", "x+y"}};
}

void TestTimersListAPI::query()
{
    QFETCH(Filters, filters);
    QFETCH(QStringList, sort);
    QFETCH(Items, expected);
    m_service.script(QJsonObject {{"path", "/timers/probe"}, {"json", QJsonObject()}});
    ListProbe api(m_timers);
    QVERIFY(send(&api, filters, sort));
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QCOMPARE(request.value("path").toString(), QStringLiteral("/timers/probe"));
    QCOMPARE(queryItems(request), expected);
}

void TestTimersListAPI::statsQueryOrder()
{
    IssuesStatsAPI api(m_timers);
    QVERIFY(send(
        &api, Filters {{"note_hash", "h1"}, {"is_bug", "1"}, {"dta_from", "2024-05-01T00:00:00"}}));
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QStringLiteral("/timers/issues-stats"));
    QCOMPARE(queryItems(request),
             (Items {{"per-page", "1000"},
                     {"page", "1"},
                     {"filters[dta_from]", "2024-05-01T00:00:00"},
                     {"filters[is_bug]", "1"},
                     {"filters[note_hash]", "h1"},
                     {"sort", ""}}));
    // The empty sort goes out with its "=", as "sort=", not as a bare "sort".
    QVERIFY2(request.value("query").toString().endsWith("&sort="),
             qPrintable(request.value("query").toString()));
    QVERIFY(api.sort().isEmpty());
}

void TestTimersListAPI::reply_data()
{
    QTest::addColumn<QJsonObject>("script"); // the scripted reply
    QTest::addColumn<QList<int>>("ids"); // of the timers afterwards
    QTest::addColumn<int>("resets"); // beforeAllUpdated and allUpdated each

    auto reply = [](const QJsonValue &json) {
        return QJsonObject {{"path", "/timers/probe"}, {"json", json}};
    };
    QTest::newRow("empty list") << reply(QJsonObject {{"timers", QJsonArray()}}) << QList<int>()
                                << 1;
    QTest::newRow("timers not a list")
        << reply(QJsonObject {{"timers", QJsonObject()}}) << QList<int>() << 1;
    QTest::newRow("no timers") << reply(QJsonObject {{"other", 1}}) << QList<int>() << 1;
    QTest::newRow("top-level array") << reply(timersJson({7, 8})) << QList<int>() << 1;
    QTest::newRow("three timers") << reply(QJsonObject {{"timers", timersJson({5, 3, 9})}})
                                  << QList<int> {5, 3, 9} << 1;
    QTest::newRow("not JSON") << QJsonObject {{"path", "/timers/probe"}, {"body", "<html>"}}
                              << QList<int> {1, 2} << 0;
}

void TestTimersListAPI::reply()
{
    QFETCH(QJsonObject, script);
    QFETCH(QList<int>, ids);
    QFETCH(int, resets);
    m_timers->setFromJsonArray(timersJson({1, 2}));
    QPointer<EntityBase> earlier = m_timers->entityAt(0);
    QSignalSpy before(m_timers, &EntityCollection::beforeAllUpdated);
    QSignalSpy after(m_timers, &EntityCollection::allUpdated);
    m_service.script(script);
    ListProbe api(m_timers);
    Outcome outcome(&api);
    enqueueApiRequest(&api, Filters(), QStringList());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);
    QList<int> got;
    for (const EntityBase *timer : m_timers->constList())
        got.append(timer->id());
    QCOMPARE(got, ids);
    QCOMPARE(before.count(), resets);
    QCOMPARE(after.count(), resets);
    QCOMPARE(earlier.isNull(), resets == 1); // a reply replaces, never appends
    if (ids == QList<int> {5, 3, 9})
        QCOMPARE(qobject_cast<Timer *>(m_timers->entityAt(2))->spentSec(), 90);
}

void TestTimersListAPI::failureKeepsTheList()
{
    m_timers->setFromJsonArray(timersJson({1, 2}));
    m_service.script(QJsonObject {
        {"path", "/timers/probe"}, {"status", 500}, {"json", QJsonObject {{"message", "boom"}}}});
    ListProbe api(m_timers);
    Outcome outcome(&api);
    enqueueApiRequest(&api, Filters(), QStringList());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1);
    QCOMPARE(m_timers->constList().size(), 2);
}

void TestTimersListAPI::queuedCallsKeepTheirFilters()
{
    m_service.script(QJsonObject {{"path", "/timers/issues-stats"},
                                  {"delayMs", 200},
                                  {"json", QJsonObject {{"timers", QJsonArray()}}}});
    IssuesStatsAPI api(m_timers);
    Outcome outcome(&api);
    QVERIFY(enqueueApiRequest(&api, Filters {{"note_hash", "first"}}));
    QVERIFY(!enqueueApiRequest(&api, Filters {{"note_hash", "second"}, {"is_bug", "1"}}));
    QVERIFY(outcome.wait(2));
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(queryKeys(requests.at(0).toObject()),
             (QStringList {"per-page", "page", "filters[note_hash]", "sort"}));
    QCOMPARE(queryItems(requests.at(1).toObject()).at(3),
             qMakePair(QStringLiteral("filters[note_hash]"), QStringLiteral("second")));
    QCOMPARE(api.filters().value("is_bug"), QStringLiteral("1"));
}

void TestTimersListAPI::seededStats_data()
{
    // The fake service's seeded timers of task 301 of project 201.
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<int>("seconds"); // of the first timer; -1: no timer
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash("201|301|", QCryptographicHash::Md5).toHex());
    QTest::newRow("all") << Filters {{"note_hash", hash}} << 1800;
    QTest::newRow("bug") << Filters {{"note_hash", hash}, {"is_bug", "1"}} << 600;
    QTest::newRow("since") << Filters {{"note_hash", hash}, {"dta_from", "2024-05-03T00:00:00"}}
                           << 600;
    QTest::newRow("other hash") << Filters {{"note_hash", "0000"}} << -1;
}

void TestTimersListAPI::seededStats()
{
    QFETCH(Filters, filters);
    QFETCH(int, seconds);
    IssuesStatsAPI api(m_timers);
    QVERIFY(send(&api, filters));
    if (seconds < 0) {
        QVERIFY(m_timers->constList().isEmpty());
        return;
    }
    QCOMPARE(m_timers->constList().size(), 1);
    QCOMPARE(qobject_cast<Timer *>(m_timers->entityAt(0))->spentSec(), seconds);
}

QTEST_MAIN(TestTimersListAPI)
#include "tst_timerslistapi.moc"
