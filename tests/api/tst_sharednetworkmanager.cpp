// The network managers that the requests of each thread share.

#include "api/sharednetworkmanager.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <QThread>

#include <memory>

class TestSharedNetworkManager : public QObject
{
    Q_OBJECT

private slots:
    void onePerThread();
    void renewReplacesTheCallersOnly();
};

// A manager serves the thread it lives in: every thread has its own, kept
// while the thread runs and let go when it ends.
void TestSharedNetworkManager::onePerThread()
{
    const std::shared_ptr<QNetworkAccessManager> mine = sharedNetworkManager();
    QVERIFY(mine);
    QCOMPARE(sharedNetworkManager(), mine);
    QCOMPARE(mine->thread(), QThread::currentThread());

    std::weak_ptr<QNetworkAccessManager> theirs;
    bool sameTwice = false;
    bool livesThere = false;
    QThread *worker = QThread::create([&] {
        const std::shared_ptr<QNetworkAccessManager> manager = sharedNetworkManager();
        theirs = manager;
        sameTwice = sharedNetworkManager() == manager;
        livesThere = manager->thread() == QThread::currentThread();
    });
    worker->start();
    QVERIFY(worker->wait(60000));
    delete worker;
    QVERIFY(sameTwice);
    QVERIFY(livesThere);
    QVERIFY(theirs.expired());
    QCOMPARE(sharedNetworkManager(), mine);
}

// Requests still running keep the manager they began on.
void TestSharedNetworkManager::renewReplacesTheCallersOnly()
{
    const std::shared_ptr<QNetworkAccessManager> before = sharedNetworkManager();
    const std::weak_ptr<QNetworkAccessManager> watched = before;
    renewSharedNetworkManager();
    const std::shared_ptr<QNetworkAccessManager> after = sharedNetworkManager();
    QVERIFY(after);
    QVERIFY(after != before);
    QCOMPARE(sharedNetworkManager(), after);
    QVERIFY(!watched.expired());
}

QTEST_GUILESS_MAIN(TestSharedNetworkManager)
#include "tst_sharednetworkmanager.moc"
