#include "api/enqueueapirequest.h"
#include "entities/requests/timersaggregateapi.h"
#include "servicecall.h"

#include <QTest>
#include <QTimeZone>

using namespace servicecall;

namespace {

using Filters = QMap<QString, QString>;

const Filters kMarch {{"id_user", "101"}, {"dta_from", "2024-03-01T00:00:00"}};

QDateTime at(const QString &text, int offsetSeconds = 3600)
{
    QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
    dateTime.setOffsetFromUtc(offsetSeconds);
    return dateTime;
}

QJsonObject day(const QString &date, const QJsonValue &data)
{
    return {{"date", date}, {"data", data}};
}

QJsonArray totals(int spent, int bugs)
{
    return {QJsonObject {{"spent_sec", spent}, {"spent_sec_bug", bugs}}};
}

} // namespace

class TestTimersAggregate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void query();
    void sums_data();
    void sums();
    void replies_data();
    void replies();
    void failuresKeepTheTotals_data();
    void failuresKeepTheTotals();

private:
    // Sends api with filters and waits for the end of the call.
    bool load(TimersAggregateAPI &api, const Filters &filters = kMarch);

    FakeService m_service;
};

void TestTimersAggregate::init()
{
    m_service = FakeService();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

bool TestTimersAggregate::load(TimersAggregateAPI &api, const Filters &filters)
{
    Outcome outcome(&api);
    api.setPerPage(100);
    enqueueApiRequest(&api, filters);
    return outcome.wait();
}

void TestTimersAggregate::query()
{
    TimersAggregateAPI api;
    Filters filters;
    filters.insert("id_user", "101");
    filters.insert("dta_from", "2024-03-01T00:00:00");
    QVERIFY(load(api, filters));
    QCOMPARE(api.filters(), filters);
    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("method").toString(), QString("GET"));
    QCOMPARE(request.value("path").toString(), QString("/timers/aggregate"));
    QCOMPARE(request.value("body").toString(), QString());
    QVERIFY(FakeService::header(request, "Content-Type").isNull());
    const QList<QPair<QString, QString>> expected {{"per-page", "100"},
                                                   {"page", "1"},
                                                   {"filters[dta_from]", "2024-03-01T00:00:00"},
                                                   {"filters[id_user]", "101"},
                                                   {"mode", "day"}};
    QCOMPARE(queryItems(request), expected);
    // The value's colons are sent encoded, as every outside text is.
    QVERIFY(request.value("query").toString().contains("2024-03-01T00%3A00%3A00"));
}

void TestTimersAggregate::sums_data()
{
    QTest::addColumn<QDateTime>("since");
    QTest::addColumn<int>("spent");
    QTest::addColumn<int>("bugs");
    // Seeded: 03-01 3600/0, 03-02 no data, 03-04 5400/1800, 03-05 1200/300.
    QTest::newRow("the month") << at("2024-03-01T00:00:00") << 10200 << 2100;
    QTest::newRow("late on the first day") << at("2024-03-01T23:59:59") << 10200 << 2100;
    QTest::newRow("a day without data") << at("2024-03-02T08:00:00") << 6600 << 2100;
    QTest::newRow("the day itself counts") << at("2024-03-04T00:00:00") << 6600 << 2100;
    QTest::newRow("the last day") << at("2024-03-05T12:00:00") << 1200 << 300;
    QTest::newRow("after the last day") << at("2024-03-06T00:00:00") << 0 << 0;
    // 23:30 UTC on the 3rd is already the 4th at the company's +01:00.
    QTest::newRow("date at its own offset")
        << at("2024-03-03T23:30:00", 0).toOffsetFromUtc(3600) << 6600 << 2100;
    QTest::newRow("the same instant in UTC") << at("2024-03-03T23:30:00", 0) << 6600 << 2100;
}

void TestTimersAggregate::sums()
{
    QFETCH(QDateTime, since);
    QFETCH(int, spent);
    QFETCH(int, bugs);
    TimersAggregateAPI api;
    QVERIFY(load(api));
    QCOMPARE(api.timers().size(), 4);
    QCOMPARE(api.spentByDate(since), spent);
    QCOMPARE(api.spentBugsByDate(since), bugs);
}

void TestTimersAggregate::replies_data()
{
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<int>("spent");
    QTest::addColumn<int>("bugs");
    const auto days = [](std::initializer_list<QJsonValue> entries) {
        return QJsonValue(QJsonObject {{"timers", QJsonArray(entries)}});
    };
    QTest::newRow("no days") << days({}) << 0 << 0;
    QTest::newRow("no timers member") << QJsonValue(QJsonObject {}) << 0 << 0;
    QTest::newRow("timers not an array") << QJsonValue(QJsonObject {{"timers", "none"}}) << 0 << 0;
    QTest::newRow("a top-level array") << QJsonValue(QJsonArray {1, 2}) << 0 << 0;
    QTest::newRow("the day before adds nothing")
        << days({day("2024-03-09", totals(100, 10)), day("2024-03-10", totals(7, 3))}) << 7 << 3;
    QTest::newRow("only the first object of data")
        << days({day("2024-03-10", QJsonArray {totals(40, 4).first(), totals(1000, 100).first()})})
        << 40 << 4;
    QTest::newRow("null data whatever its date")
        << days({day("2024-03-11", QJsonValue::Null), day("2024-03-12", totals(5, 0))}) << 5 << 0;
    QTest::newRow("missing and empty data")
        << days({QJsonObject {{"date", "2024-03-11"}}, day("2024-03-12", QJsonArray {}),
                 day("2024-03-13", totals(9, 1))})
        << 9 << 1;
    QTest::newRow("bad and missing dates")
        << days({day("13/03/2024", totals(50, 5)), QJsonObject {{"data", totals(60, 6)}},
                 day("2024-02-30", totals(70, 7)), day("2024-03-14", totals(2, 2))})
        << 2 << 2;
    QTest::newRow("values that are not whole 32-bit numbers") << days(
        {day("2024-03-10", QJsonArray {QJsonObject {{"spent_sec", "300"}, {"spent_sec_bug", 1.5}}}),
         day("2024-03-11",
             QJsonArray {QJsonObject {{"spent_sec", 4294967296.0}, {"spent_sec_bug", 8}}}),
         day("2024-03-12", QJsonArray {QJsonObject {{"spent_sec", 11}}}),
         QJsonValue("not an entry")}) << 11 << 8;
    QTest::newRow("a sum beyond 32 bits stays at the top")
        << days({day("2024-03-10", totals(2147483647, 0)), day("2024-03-11", totals(100, 0))})
        << 2147483647 << 0;
}

void TestTimersAggregate::replies()
{
    QFETCH(QJsonValue, body);
    QFETCH(int, spent);
    QFETCH(int, bugs);
    QVERIFY(m_service.script(reply("/timers/aggregate", 200, body)));
    TimersAggregateAPI api;
    QVERIFY(load(api));
    const QDateTime since = at("2024-03-10T00:00:00");
    QCOMPARE(api.spentByDate(since), spent);
    QCOMPARE(api.spentBugsByDate(since), bugs);
}

void TestTimersAggregate::failuresKeepTheTotals_data()
{
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<bool>("finishes");
    QTest::newRow("not JSON") << htmlReply("/timers/aggregate", 200) << true;
    QTest::newRow("server error") << reply("/timers/aggregate", 500,
                                           QJsonObject {{"message", "down"}, {"code", 0}})
                                  << false;
    // Every time: the network layer sends a GET again once when the
    // connection closes before a reply.
    QTest::newRow("dropped connection")
        << QJsonObject {{"path", "/timers/aggregate"}, {"drop", true}, {"times", 0}} << false;
}

void TestTimersAggregate::failuresKeepTheTotals()
{
    QFETCH(QJsonObject, script);
    QFETCH(bool, finishes);
    TimersAggregateAPI api;
    QVERIFY(load(api));
    const QDateTime month = at("2024-03-01T00:00:00");
    QCOMPARE(api.spentByDate(month), 10200);
    QVERIFY(api.lastReplyRead());

    QVERIFY(m_service.script(script));
    Outcome outcome(&api);
    enqueueApiRequest(&api, kMarch);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), finishes ? 1 : 0);
    QCOMPARE(outcome.error.count(), finishes ? 0 : 1);
    // A finished reply that was not JSON says so; a failed one reads nothing.
    QCOMPARE(api.lastReplyRead(), !finishes);
    QCOMPARE(api.spentByDate(month), 10200);
    QCOMPARE(api.spentBugsByDate(month), 2100);
}

QTEST_MAIN(TestTimersAggregate)
#include "tst_timersaggregate.moc"
