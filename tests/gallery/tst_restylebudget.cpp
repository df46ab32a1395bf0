// The restyle budget the tiles of one grid share: the first picture of a
// turn of the event loop is always taken, then pictures until about a
// millisecond is spent, and the next turn starts afresh.
#include "gallery/restylebudget.h"

#include <QCoreApplication>
#include <QTest>

class TestRestyleBudget : public QObject
{
    Q_OBJECT

private slots:
    void oneTurn();
};

void TestRestyleBudget::oneTurn()
{
    RestyleBudget budget;
    RestyleBudget other;
    QVERIFY(budget.mayTake());
    budget.spend(RestyleBudget::NsPerTurn / 2);
    QVERIFY(budget.mayTake());
    budget.spend(RestyleBudget::NsPerTurn / 2);
    QVERIFY(!budget.mayTake());
    // Another grid's budget is its own.
    QVERIFY(other.mayTake());
    // The next turn.
    QTRY_VERIFY(budget.mayTake());
    budget.spend(2 * RestyleBudget::NsPerTurn);
    QVERIFY(!budget.mayTake());
}

QTEST_MAIN(TestRestyleBudget)
#include "tst_restylebudget.moc"
