// The frozen desktop on Wayland sessions: the plug-in's screenshot taken on
// a worker thread with a bounded wait, through the test plug-in.

#include "../widgets/paintfixtures.h"
#include "logcapture.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "core/globals.h"
#include "platform/pipewire/waylandcapture.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace PaintFixtures;

class TestDesktopFreezer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WaylandCapture::setPluginPath(QStringLiteral(TEST_PLUGIN));
        Globals::instance().setWayland();
        useMetrics(15);
    }

    void init();
    void pictures_data();
    void pictures();
    void guiKeepsTurningWhileWaiting();
    void windowOpensWhenThePictureArrives();
};

namespace {

// The held screenshot of the test plug-in comes once this is called.
void letTheShotGo()
{
    qputenv("TAVO_TEST_CAPTURE", "image");
}

} // namespace

void TestDesktopFreezer::init()
{
    qunsetenv("TAVO_TEST_SHOT_STATE");
}

void TestDesktopFreezer::pictures_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("logged");
    QTest::newRow("image") << QByteArray("image") << 5000 << QColor(Qt::red) << QSize(200, 100)
                           << QString();
    QTest::newRow("null gives black") << QByteArray("null") << 5000 << QColor(Qt::black)
                                      << QSize(640, 480) << "the Wayland screenshot failed";
    // The picture is held until the timeout has given black.
    QTest::newRow("timeout gives black") << QByteArray("held") << 50 << QColor(Qt::black)
                                         << QSize(640, 480) << "did not arrive within";
}

void TestDesktopFreezer::pictures()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, timeoutMs);
    QFETCH(QColor, colour);
    QFETCH(QSize, size);
    QFETCH(QString, logged);
    qputenv("TAVO_TEST_CAPTURE", mode);
    LogCapture log;
    DesktopFreezer freezer;
    freezer.setWaylandTimeout(timeoutMs);
    QPixmap picture;
    int calls = 0;
    QVERIFY(freezer.request(QRect(0, 0, 640, 480), true, [&](const QPixmap &p) {
        picture = p;
        ++calls;
    }));
    QVERIFY(freezer.isBusy());
    const QPointer<QFutureWatcherBase> worker = freezer.findChild<QFutureWatcherBase *>();
    QVERIFY(worker);
    // A second request meanwhile is dropped.
    QVERIFY(!freezer.request(QRect(0, 0, 640, 480), true, [&](const QPixmap &) { ++calls; }));
    QTRY_COMPARE(calls, 1);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.toImage().pixelColor(size.width() / 2, size.height() / 2), colour);
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
    // A late picture after a timeout changes nothing: the worker's result
    // has come (its watcher goes with it).
    letTheShotGo();
    QTRY_VERIFY(worker.isNull());
    QCOMPARE(calls, 1);
    QVERIFY(!freezer.isBusy());
}

void TestDesktopFreezer::guiKeepsTurningWhileWaiting()
{
    qputenv("TAVO_TEST_CAPTURE", "held");
    DesktopFreezer freezer;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    bool done = false;
    // The request does not wait for the plug-in: it comes back while the
    // plug-in holds the picture, and the event loop turns meanwhile.
    QVERIFY(freezer.request(QRect(0, 0, 100, 100), true, [&](const QPixmap &) { done = true; }));
    QTRY_COMPARE(qgetenv("TAVO_TEST_SHOT_STATE"), QByteArray("held"));
    QTRY_VERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    QCOMPARE(qgetenv("TAVO_TEST_SHOT_STATE"), QByteArray("held"));
    QVERIFY(!done);
    letTheShotGo();
    QTRY_VERIFY(done);
}

void TestDesktopFreezer::windowOpensWhenThePictureArrives()
{
    qputenv("TAVO_TEST_CAPTURE", "held");
    auto *frame = new CaptureFrame(Globals::instance().captureRunState());
    QPointer<CaptureFrame> guard(frame);
    frame->instantScreen();
    QTRY_COMPARE(qgetenv("TAVO_TEST_SHOT_STATE"), QByteArray("held"));
    QVERIFY(!frame->isVisible());
    // Triggers while the picture is on its way are dropped.
    frame->instantRecord();
    QVERIFY(!frame->isVideo());
    QVERIFY(!frame->isVisible());
    letTheShotGo();
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(frame->frozenScreen().size(), QSize(200, 100));
    QCOMPARE(frame->frozenScreen().toImage().pixelColor(100, 50), QColor(Qt::red));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestDesktopFreezer)
#include "tst_desktopfreezer.moc"
