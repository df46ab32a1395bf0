#include "api/accesstokenwriter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <vector>

class TestAccessTokenWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesDoNotHoldTheCaller();
    void writesRunInTheirOrder();
    void waitingWriteHoldsTheNextOne();
    void writesAfterStopRunAtOnce();
};

// A write that is still waiting (for the disk, for the secret store) lets
// the caller go on; flush() is what waits for it.
void TestAccessTokenWriter::writesDoNotHoldTheCaller()
{
    AccessTokenWriter writer;
    QSemaphore answer;
    std::atomic_bool written {false};
    QThread *ranOn = nullptr;
    writer.run([&] {
        ranOn = QThread::currentThread();
        answer.acquire();
        written = true;
    });
    QVERIFY(!written);
    answer.release();
    writer.flush();
    QVERIFY(written);
    QVERIFY(ranOn && ranOn != QThread::currentThread());
}

// A removal after a save must land after it, whatever each one waits for.
void TestAccessTokenWriter::writesRunInTheirOrder()
{
    AccessTokenWriter writer;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        writer.run([&order, i] {
            if (i % 2 == 0)
                QThread::msleep(5);
            order.push_back(i);
        });
    writer.flush();
    QCOMPARE(order, (std::vector<int> {0, 1, 2, 3, 4}));
    writer.run([&order] { order.push_back(5); });
    writer.stop(); // writes what it was given first
    QCOMPARE(order.size(), size_t(6));
}

// The secret store's answer comes through an event loop that a write runs
// while it waits: the write handed over next must not start in it (a
// removal would else land before the save it follows).
void TestAccessTokenWriter::waitingWriteHoldsTheNextOne()
{
    AccessTokenWriter writer;
    QSemaphore held, handedOver;
    std::vector<int> order;
    // The thread is held in a timer's call, away from the events posted to
    // it, until both writes below are handed over: they then come up in one
    // round of its event loop, as two writes given at once do.
    writer.run([&] {
        QTimer::singleShot(1, [&] {
            held.release();
            handedOver.acquire();
        });
    });
    held.acquire();
    writer.run([&] {
        // Waits for an answer as the secret store's calls do; the answer
        // comes as an event posted to the thread.
        QEventLoop answer;
        QMetaObject::invokeMethod(&answer, &QEventLoop::quit, Qt::QueuedConnection);
        answer.exec(QEventLoop::ExcludeUserInputEvents);
        order.push_back(1);
    });
    writer.run([&] { order.push_back(2); });
    handedOver.release();
    writer.flush();
    QCOMPARE(order, (std::vector<int> {1, 2}));
}

void TestAccessTokenWriter::writesAfterStopRunAtOnce()
{
    AccessTokenWriter writer;
    writer.stop();
    QThread *ranOn = nullptr;
    writer.run([&] { ranOn = QThread::currentThread(); });
    QCOMPARE(ranOn, QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestAccessTokenWriter)
#include "tst_accesstokenwriter.moc"
