#include "tracking/activityminute.h"

#include <QTest>
#include <QVariantMap>

// An activity row stored by the action queue must read back after an
// upgrade: the stored keys are fixed.
class TestActivityMinute : public QObject
{
    Q_OBJECT

private slots:
    void storedForm();
    void missingKeys();
};

namespace {

const QDateTime kMinute(QDate(2024, 5, 7), QTime(8, 16), Qt::UTC);

const QVariantMap kStored {
    {"dta", kMinute},      {"keyActivity", 50},        {"mouseActivity", 40},
    {"keyStrokes", 120},   {"mouseClicks", 9},         {"cursorDistance", 3000},
    {"wheelDistance", 14}, {"cursorDistanceNorm", 25}, {"wheelDistanceNorm", 2},
};

} // namespace

void TestActivityMinute::storedForm()
{
    const ActivityMinute minute {kMinute, 50, 40, 120, 9, 3000, 14, 25, 2};
    QCOMPARE(minute.toVariant().toMap(), kStored);

    const ActivityMinute read = ActivityMinute::fromVariant(kStored);
    QCOMPARE(read.dta, kMinute);
    QCOMPARE(read.keyboardPercent, 50);
    QCOMPARE(read.mousePercent, 40);
    QCOMPARE(read.keystrokes, 120);
    QCOMPARE(read.mouseClicks, 9);
    QCOMPARE(read.cursorDistance, 3000);
    QCOMPARE(read.wheelDistance, 14);
    QCOMPARE(read.cursorDistanceNorm, 25);
    QCOMPARE(read.wheelDistanceNorm, 2);
}

void TestActivityMinute::missingKeys()
{
    const ActivityMinute read = ActivityMinute::fromVariant(QVariantMap {{"keyStrokes", 7}});
    QVERIFY(read.dta.isNull());
    QCOMPARE(read.keystrokes, 7);
    QCOMPARE(read.keyboardPercent, 0);
    QCOMPARE(read.wheelDistanceNorm, 0);
    QCOMPARE(ActivityMinute::fromVariant(QVariant()).toVariant(), ActivityMinute().toVariant());
}

QTEST_APPLESS_MAIN(TestActivityMinute)
#include "tst_activityminute.moc"
