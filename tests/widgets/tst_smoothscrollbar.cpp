// The stepping scroll bar: wheel, arrow and page steps, the quickness rule
// of repeated arrow keys (on a clock of the test's own), clamping and the
// step target after mouse handling.

#include "widgetfixtures.h"

#include "widgets/smoothscrollbar.h"

#include <QSignalSpy>
#include <QWheelEvent>

using namespace WidgetFixtures;

namespace {

qint64 fakeNow = 0;

struct Press
{
    qint64 at; // ms on the test clock
    int key;
};

// Lets the bar read its value back into the step target, as its mouse
// handling does.
void syncTarget(SmoothScrollBar &bar)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&bar, &release);
    QCOMPARE(bar.targetValue(), bar.value());
}

} // namespace

Q_DECLARE_METATYPE(QVector<Press>)

class TestSmoothScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keySteps_data();
    void keySteps();
    void clampsAtTheEnds_data();
    void clampsAtTheEnds();
    void wheelIsConsumed();
    void mouseBringsTheTargetBack();
    void barsShareTheArrowTimer();

private:
    // On the test clock; a new one for each test has never run.
    std::shared_ptr<ArrowKeyTimer> m_timer;
};

void TestSmoothScrollBar::initTestCase()
{
    setUpInterface();
}

void TestSmoothScrollBar::init()
{
    m_timer = std::make_shared<ArrowKeyTimer>([] { return fakeNow; });
    fakeNow = 100000;
}

void TestSmoothScrollBar::keySteps_data()
{
    using P = QVector<Press>;
    QTest::addColumn<P>("presses");
    QTest::addColumn<QList<int>>("values"); // after each press, from 5000
    QTest::addColumn<int>("base");
    QTest::newRow("first Down") << P {{0, Qt::Key_Down}} << QList<int> {5050} << 15;
    QTest::newRow("Down twice, 300 ms apart")
        << P {{0, Qt::Key_Down}, {300, Qt::Key_Down}} << QList<int> {5050, 5200} << 15;
    QTest::newRow("Down twice, 400 ms apart")
        << P {{0, Qt::Key_Down}, {400, Qt::Key_Down}} << QList<int> {5050, 5200} << 15;
    QTest::newRow("Down twice, 401 ms apart")
        << P {{0, Qt::Key_Down}, {401, Qt::Key_Down}} << QList<int> {5050, 5100} << 15;
    // Each quick press restarts the timer, so a run of them stays quick.
    QTest::newRow("a quick run") << P {{0, Qt::Key_Up},
                                       {350, Qt::Key_Up},
                                       {700, Qt::Key_Up},
                                       {1200, Qt::Key_Up}}
                                 << QList<int> {4950, 4800, 4650, 4600} << 15;
    // The page keys neither restart the timer nor depend on it.
    QTest::newRow("PageDown between quick arrows")
        << P {{0, Qt::Key_Down}, {200, Qt::Key_PageDown}, {350, Qt::Key_Down}}
        << QList<int> {5050, 5850, 6000} << 15;
    QTest::newRow("PageUp does not start the timer")
        << P {{0, Qt::Key_PageUp}, {100, Qt::Key_Up}} << QList<int> {4200, 4150} << 15;
    QTest::newRow("other keys do nothing")
        << P {{0, Qt::Key_Left}, {100, Qt::Key_Home}} << QList<int> {5000, 5000} << 15;
    // At base 12: px50 is 40, px100 80, px800 640.
    QTest::newRow("base 12") << P {{0, Qt::Key_Down}, {100, Qt::Key_Down}}
                             << QList<int> {5040, 5160} << 12;
}

void TestSmoothScrollBar::keySteps()
{
    QFETCH(QVector<Press>, presses);
    QFETCH(QList<int>, values);
    QFETCH(int, base);
    setUpInterface(base);
    SmoothScrollBar bar(nullptr, Qt::Vertical, m_timer);
    bar.setRange(0, 10000);
    bar.setValue(5000);
    syncTarget(bar);
    // The value each announcement saw: a step is announced before it moves.
    QList<int> announced;
    connect(&bar, &SmoothScrollBar::scrollAnimation, [&] { announced << bar.value(); });
    const qint64 start = fakeNow;
    int previous = 5000;
    for (int i = 0; i < presses.size(); ++i) {
        fakeNow = start + presses.at(i).at;
        announced.clear();
        bar.scrollKey(presses.at(i).key);
        QCOMPARE(bar.value(), values.at(i));
        QCOMPARE(bar.targetValue(), values.at(i));
        if (values.at(i) != previous)
            QCOMPARE(announced, QList<int> {previous});
        previous = values.at(i);
    }
    setUpInterface();
}

void TestSmoothScrollBar::clampsAtTheEnds_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key"); // 0: one wheel notch up
    QTest::addColumn<int>("expected");
    QTest::newRow("Up at the top") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("wheel up at the top") << 0 << 0 << 0;
    QTest::newRow("Up near the top") << 30 << int(Qt::Key_Up) << 0;
    QTest::newRow("PageDown near the end") << 900 << int(Qt::Key_PageDown) << 1000;
}

void TestSmoothScrollBar::clampsAtTheEnds()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    SmoothScrollBar bar(nullptr, Qt::Vertical, m_timer);
    bar.setRange(0, 1000);
    bar.setValue(start);
    syncTarget(bar);
    QSignalSpy announced(&bar, &SmoothScrollBar::scrollAnimation);
    if (key) {
        bar.scrollKey(key);
    } else {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
    }
    QCOMPARE(bar.value(), expected);
    // The target is read back after the clamped move: the next step starts
    // from the end, not beyond it.
    QCOMPARE(bar.targetValue(), expected);
    QCOMPARE(announced.count(), 1);
}

void TestSmoothScrollBar::wheelIsConsumed()
{
    SmoothScrollBar bar(nullptr, Qt::Vertical, m_timer);
    bar.setRange(0, 1000);
    bar.setSingleStep(7);
    bar.setValue(500);
    syncTarget(bar);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    QVERIFY(wheel.isAccepted());
    // The angle delta itself, not the base class's lines of 7 units.
    QCOMPARE(bar.value(), 740);
}

void TestSmoothScrollBar::mouseBringsTheTargetBack()
{
    SmoothScrollBar bar(nullptr, Qt::Vertical, m_timer);
    bar.resize(12, 300);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    syncTarget(bar);
    // A change from outside is not seen by the target ...
    bar.QScrollBar::setValue(600);
    QCOMPARE(bar.targetValue(), 0);
    // ... until the bar's own mouse handling reads the value back.
    bar.setMouseTracking(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 290), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QCOMPARE(bar.targetValue(), 600);
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(6, 295));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(6, 295));
    QVERIFY(bar.value() > 600);
    QCOMPARE(bar.targetValue(), bar.value());
}

// The quickness of arrow keys is counted over every bar that shares the
// timer (by default all of the process): an arrow on one bar makes the
// next arrow on another quick; a bar with a timer of its own is not.
void TestSmoothScrollBar::barsShareTheArrowTimer()
{
    SmoothScrollBar first(nullptr, Qt::Vertical, m_timer);
    SmoothScrollBar second(nullptr, Qt::Vertical, m_timer);
    SmoothScrollBar apart(nullptr, Qt::Vertical,
                          std::make_shared<ArrowKeyTimer>([] { return fakeNow; }));
    for (SmoothScrollBar *bar : {&first, &second, &apart}) {
        bar->setRange(0, 10000);
        bar->setValue(5000);
        syncTarget(*bar);
    }
    first.scrollKey(Qt::Key_Down);
    fakeNow += 200;
    second.scrollKey(Qt::Key_Down);
    apart.scrollKey(Qt::Key_Down);
    QCOMPARE(first.value(), 5050);
    QCOMPARE(second.value(), 5150);
    QCOMPARE(apart.value(), 5050);
}

QTEST_MAIN(TestSmoothScrollBar)
#include "tst_smoothscrollbar.moc"
