#include "gallery/thumbnailnotifier.h"

#include "../widgets/manualclock.h"

#include <QCoreApplication>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Runs what the notifier's reports queued on this thread.
void deliverQueued()
{
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestThumbnailNotifier : public QObject
{
    Q_OBJECT

private slots:
    void reportsGoOutOnceAFrame();
    void reportsFromThreadsAllGoOut();
};

// The first report goes out at once; those within the frame after it wait
// for the frame's end and go out together, in the order they came; one after
// a quiet frame goes out at once again.
void TestThumbnailNotifier::reportsGoOutOnceAFrame()
{
    ManualClock clock;
    ThumbnailNotifier notifier;
    notifier.setClock(&clock);
    QStringList called;
    QObject a;
    QObject b;
    QObject c;
    QObject d;
    const auto wait = [&](QObject *waiter, const QString &key) {
        notifier.waitFor(key, waiter, [&called](const QString &k) { called << k; });
    };
    wait(&a, "a");
    wait(&b, "b");
    wait(&c, "c");
    wait(&d, "d");
    QSignalSpy rendered(&notifier, &ThumbnailNotifier::rendered);

    notifier.notifyRendered("a", "1", false);
    deliverQueued();
    QCOMPARE(called, QStringList {"a"});

    clock.advance(5);
    notifier.notifyRendered("b", "2", false);
    notifier.notifyRendered("c", "/v.mp4", true);
    deliverQueued();
    clock.advance(ThumbnailNotifier::FrameMs - 6);
    deliverQueued();
    QCOMPARE(called, QStringList {"a"});
    clock.advance(1);
    QCOMPARE(called, (QStringList {"a", "b", "c"}));
    QCOMPARE(rendered.count(), 3);
    QCOMPARE(rendered.at(2), (QVariantList {"c", "/v.mp4", true}));

    clock.advance(ThumbnailNotifier::FrameMs * 3);
    notifier.notifyRendered("d", "4", false);
    deliverQueued();
    QCOMPARE(called, (QStringList {"a", "b", "c", "d"}));
    QVERIFY(clock.idle());
    QCOMPARE(notifier.waiterCount(), 0);
}

// Reports from two threads at once: each goes out once, none is lost.
void TestThumbnailNotifier::reportsFromThreadsAllGoOut()
{
    constexpr int perThread = 300;
    ManualClock clock;
    ThumbnailNotifier notifier;
    notifier.setClock(&clock);
    QSignalSpy rendered(&notifier, &ThumbnailNotifier::rendered);
    std::unique_ptr<QThread> threads[2];
    for (int t = 0; t < 2; ++t) {
        threads[t].reset(QThread::create([&notifier, t] {
            for (int i = 0; i < perThread; ++i)
                notifier.notifyRendered(QString("k%1-%2").arg(t).arg(i), QString::number(i), false);
        }));
        threads[t]->start();
    }
    // Deliveries while the threads still report, then the rest.
    for (int round = 0; round < 1000 && rendered.count() < 2 * perThread; ++round) {
        deliverQueued();
        clock.advance(ThumbnailNotifier::FrameMs);
    }
    for (auto &thread : threads)
        QVERIFY(thread->wait(10000));
    deliverQueued();
    clock.advance(ThumbnailNotifier::FrameMs);
    QCOMPARE(rendered.count(), 2 * perThread);
    QSet<QString> keys;
    for (const QVariantList &report : qAsConst(rendered))
        keys.insert(report.at(0).toString());
    QCOMPARE(keys.size(), 2 * perThread);
}

QTEST_GUILESS_MAIN(TestThumbnailNotifier)
#include "tst_thumbnailnotifier.moc"
