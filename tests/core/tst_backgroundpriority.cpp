#include "core/backgroundpriority.h"

#include <QTest>
#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

class TestBackgroundPriority : public QObject
{
    Q_OBJECT

private slots:
    void lowersOnlyItsOwnThread_data();
    void lowersOnlyItsOwnThread();
};

void TestBackgroundPriority::lowersOnlyItsOwnThread_data()
{
    // startNice -1: the thread keeps the nice value of the thread that made it.
    QTest::addColumn<int>("startNice");
    QTest::addColumn<int>("endNice");
    const int own = BackgroundPriority::currentNice();
    QTest::newRow("as its maker") << -1 << qMax(own, int(BackgroundPriority::Nice));
    QTest::newRow("already lower") << 15 << 15;
    QTest::newRow("just above") << BackgroundPriority::Nice - 1 << int(BackgroundPriority::Nice);
}

void TestBackgroundPriority::lowersOnlyItsOwnThread()
{
    QFETCH(int, startNice);
    QFETCH(int, endNice);
    const int ownNice = BackgroundPriority::currentNice();
    int before = -100;
    int after = -100;
    bool lowered = false;
    QThread *worker = QThread::create([&] {
        const id_t thread = id_t(syscall(SYS_gettid));
        if (startNice >= 0 && setpriority(PRIO_PROCESS, thread, startNice) != 0)
            return;
        before = BackgroundPriority::currentNice();
        lowered = BackgroundPriority::lowerCurrentThread();
        after = BackgroundPriority::currentNice();
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QCOMPARE(before, startNice >= 0 ? startNice : ownNice);
    QVERIFY(lowered);
    QCOMPARE(after, endNice);
    // Nice is per thread on Linux: the caller's stays as it was.
    QCOMPARE(BackgroundPriority::currentNice(), ownNice);
}

QTEST_GUILESS_MAIN(TestBackgroundPriority)
#include "tst_backgroundpriority.moc"
