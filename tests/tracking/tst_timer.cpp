#include "tracking/timer.h"

#include <QJsonDocument>
#include <QTest>

#include <cstdlib>
#include <ctime>

class TestTimer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serviceDates_data();
    void serviceDates();
    void fromJsonFields_data();
    void fromJsonFields();
    void fromJsonReplacesEverything();
    void variantRoundTrip();
    void variantDefaults();
    void invalidVariantChangesNothing();
    void clearGivesInitialValues();
};

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

void expectInitial(const Timer &timer)
{
    QCOMPARE(timer.id(), -1);
    QCOMPARE(timer.idIssue(), -1);
    QCOMPARE(timer.idUser(), -1);
    QCOMPARE(timer.idProject(), -1);
    QVERIFY(timer.dtaStart().isNull());
    QVERIFY(timer.dtaEnd().isNull());
    QCOMPARE(timer.spentSec(), 0);
    QCOMPARE(timer.isBug(), false);
    QVERIFY(timer.note().isEmpty());
    QVERIFY(timer.noteHash().isEmpty());
}

} // namespace

void TestTimer::initTestCase()
{
    // A zone with a daylight-saving gap: the service's dates are UTC all
    // the same.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void TestTimer::serviceDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("plain") << "2024-03-01 08:15:00" << utc(2024, 3, 1, 8, 15, 0);
    QTest::newRow("local gap") << "2024-03-31 02:30:00" << utc(2024, 3, 31, 2, 30, 0);
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("T separator") << "2024-03-01T08:15:00" << QDateTime();
    QTest::newRow("fraction") << "2024-03-01 08:15:00.250" << QDateTime();
    QTest::newRow("zone suffix") << "2024-03-01 08:15:00Z" << QDateTime();
    QTest::newRow("no date") << "2024-02-30 08:15:00" << QDateTime();
}

void TestTimer::serviceDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime parsed = Timer::parseServiceDate(text);
    QCOMPARE(parsed, expected);
    if (expected.isValid()) {
        QCOMPARE(parsed.timeSpec(), Qt::UTC);
        QCOMPARE(parsed.time(), expected.time());
    }
}

void TestTimer::fromJsonFields_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<int>("idIssue");
    QTest::addColumn<bool>("isBug");
    QTest::addColumn<int>("spentSec");
    QTest::addColumn<bool>("hasEnd");

    QTest::newRow("full") << QByteArray(R"({"id_issue": 17, "is_bug": true, "spent_sec": 60,
                                            "dta_end": "2024-03-01 09:00:00"})")
                          << 17 << true << 60 << true;
    QTest::newRow("id as text") << QByteArray(R"({"id_issue": "17"})") << -1 << false << 0 << false;
    QTest::newRow("id null, end null")
        << QByteArray(R"({"id_issue": null, "dta_end": null})") << -1 << false << 0 << false;
    QTest::newRow("fractional id")
        << QByteArray(R"({"id_issue": 17.5})") << -1 << false << 0 << false;
    QTest::newRow("id beyond 32 bits")
        << QByteArray(R"({"id_issue": 4294967296})") << -1 << false << 0 << false;
    QTest::newRow("bug as number") << QByteArray(R"({"is_bug": 1})") << -1 << false << 0 << false;
    QTest::newRow("end as T text")
        << QByteArray(R"({"dta_end": "2024-03-01T08:15:00"})") << -1 << false << 0 << false;
    QTest::newRow("end empty") << QByteArray(R"({"dta_end": ""})") << -1 << false << 0 << false;
}

void TestTimer::fromJsonFields()
{
    QFETCH(QByteArray, object);
    QFETCH(int, idIssue);
    QFETCH(bool, isBug);
    QFETCH(int, spentSec);
    QFETCH(bool, hasEnd);
    Timer timer;
    timer.fromJson(QJsonDocument::fromJson(object).object());
    QCOMPARE(timer.idIssue(), idIssue);
    QCOMPARE(timer.isBug(), isBug);
    QCOMPARE(timer.spentSec(), spentSec);
    QCOMPARE(timer.dtaEnd().isValid(), hasEnd);
}

void TestTimer::fromJsonReplacesEverything()
{
    Timer timer;
    timer.fromJson(json(R"({"id": 812, "id_issue": 345, "id_user": 101, "id_project": 12,
                            "dta_start": "2024-05-07 08:15:00", "spent_sec": 30,
                            "is_bug": true, "note": "n", "note_hash": "h"})"));
    QCOMPARE(timer.id(), 812);
    QCOMPARE(timer.idUser(), 101);
    QCOMPARE(timer.idProject(), 12);
    QCOMPARE(timer.dtaStart(), utc(2024, 5, 7, 8, 15, 0));
    QCOMPARE(timer.noteHash(), QStringLiteral("h"));
    // A create reply without "timer": everything back to its default.
    timer.fromJson(QJsonObject());
    expectInitial(timer);
}

void TestTimer::variantRoundTrip()
{
    Timer timer;
    timer.fromJson(json(R"({"id": 812, "id_issue": 345, "id_user": 101, "id_project": 12,
                            "dta_start": "2024-05-07 08:15:00", "dta_end": "2024-05-07 17:00:00",
                            "spent_sec": 31500, "is_bug": true, "note": "Fix it",
                            "note_hash": "abc"})"));
    const QVariantMap map = timer.toVariant().toMap();
    QCOMPARE(map.size(), 10);
    QCOMPARE(map.value("spendSec").toInt(), 31500);
    QVERIFY(!map.contains("spentSec"));

    Timer copy;
    copy.fromVariant(map);
    QCOMPARE(copy.id(), 812);
    QCOMPARE(copy.idIssue(), 345);
    QCOMPARE(copy.idUser(), 101);
    QCOMPARE(copy.idProject(), 12);
    QCOMPARE(copy.dtaStart(), timer.dtaStart());
    QCOMPARE(copy.dtaEnd().timeSpec(), Qt::UTC);
    QCOMPARE(copy.dtaEnd(), utc(2024, 5, 7, 17, 0, 0));
    QCOMPARE(copy.spentSec(), 31500);
    QCOMPARE(copy.isBug(), true);
    QCOMPARE(copy.note(), QStringLiteral("Fix it"));
    QCOMPARE(copy.noteHash(), QStringLiteral("abc"));
}

void TestTimer::variantDefaults()
{
    Timer timer;
    timer.setIsBug(true);
    timer.fromVariant(QVariantMap {{"note", "only"}});
    QCOMPARE(timer.idIssue(), 0); // a missing key reads 0, not -1
    QCOMPARE(timer.isBug(), false);
    QVERIFY(timer.dtaStart().isNull());
    QCOMPARE(timer.note(), QStringLiteral("only"));
}

void TestTimer::invalidVariantChangesNothing()
{
    Timer timer;
    timer.setId(5);
    timer.setNote("kept");
    timer.fromVariant(QVariant());
    QCOMPARE(timer.id(), 5);
    QCOMPARE(timer.note(), QStringLiteral("kept"));
}

void TestTimer::clearGivesInitialValues()
{
    Timer timer;
    timer.fromJson(json(R"({"id": 1, "id_issue": 2, "id_user": 3, "id_project": 4,
                            "dta_start": "2024-05-07 08:15:00", "dta_end": "2024-05-07 09:15:00",
                            "spent_sec": 5, "is_bug": true, "note": "x", "note_hash": "y"})"));
    timer.clear();
    expectInitial(timer);
    QScopedPointer<EntityBase> made(newTimer(nullptr));
    QVERIFY(qobject_cast<Timer *>(made.data()));
    expectInitial(*qobject_cast<Timer *>(made.data()));
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
