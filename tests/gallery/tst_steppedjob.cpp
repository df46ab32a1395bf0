// A job done in steps on the GUI thread: the steps take turns with the
// timers that are due, and a new job or a cancel drops the step waiting.
#include "gallery/steppedjob.h"

#include <QTest>
#include <QTimer>

class TestSteppedJob : public QObject
{
    Q_OBJECT

private slots:
    void stepsLetTimersRun();
    void stepWaitsForTimersDueMeanwhile();
    void newJobDropsTheOld_data();
    void newJobDropsTheOld();
};

void TestSteppedJob::stepsLetTimersRun()
{
    SteppedJob job;
    const int serial = job.begin();
    QStringList order;
    int steps = 0;
    std::function<void()> step = [&] {
        order << QStringLiteral("step");
        if (++steps < 5 && job.isCurrent(serial))
            job.next(step);
    };
    job.next(step);
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, [&] { order << QStringLiteral("timer"); });
    timer.start(0);
    QTRY_COMPARE(steps, 5);
    // The timer due after the first step did not wait for all five.
    QVERIFY(order.indexOf(QStringLiteral("timer")) < order.size() - 1);
}

void TestSteppedJob::stepWaitsForTimersDueMeanwhile()
{
    // A timer that came due after the step was asked for (here: started
    // after it; in the gallery: due while the window painted what the last
    // step changed) runs first, not after the step.
    SteppedJob job;
    job.begin();
    QStringList order;
    job.next([&] { order << QStringLiteral("step"); });
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, [&] { order << QStringLiteral("timer"); });
    timer.start(0);
    QTRY_COMPARE(order.size(), 2);
    QCOMPARE(order, QStringList({"timer", "step"}));
}

void TestSteppedJob::newJobDropsTheOld_data()
{
    QTest::addColumn<bool>("cancelOnly");
    QTest::newRow("a new job") << false;
    QTest::newRow("a cancel") << true;
}

void TestSteppedJob::newJobDropsTheOld()
{
    QFETCH(bool, cancelOnly);
    SteppedJob job;
    const int first = job.begin();
    bool oldRan = false;
    job.next([&] { oldRan = true; });
    int second = first;
    if (cancelOnly)
        job.cancel();
    else
        second = job.begin();
    QVERIFY(!job.isCurrent(first));
    QCOMPARE(job.isCurrent(second), !cancelOnly);
    bool newRan = false;
    if (!cancelOnly)
        job.next([&] { newRan = true; });
    // Two turns of the event loop: any step left would have run.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!oldRan);
    if (!cancelOnly)
        QTRY_VERIFY(newRan);
}

QTEST_MAIN(TestSteppedJob)
#include "tst_steppedjob.moc"
