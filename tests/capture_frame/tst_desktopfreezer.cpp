// The frozen desktop on Wayland sessions: the plug-in's screenshot taken on
// a worker thread with a bounded wait, through the test plug-in.

#include "../widgets/paintfixtures.h"
#include "logcapture.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "core/globals.h"
#include "platform/pipewire/waylandcapture.h"

#include <QElapsedTimer>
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

    void pictures_data();
    void pictures();
    void guiKeepsTurningWhileWaiting();
    void windowOpensWhenThePictureArrives();
};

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
    QTest::newRow("timeout gives black") << QByteArray("slow") << 50 << QColor(Qt::black)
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
    // A second request meanwhile is dropped.
    QVERIFY(!freezer.request(QRect(0, 0, 640, 480), true, [&](const QPixmap &) { ++calls; }));
    QTRY_COMPARE(calls, 1);
    QCOMPARE(picture.size(), size);
    QCOMPARE(picture.toImage().pixelColor(size.width() / 2, size.height() / 2), colour);
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
    // A late picture after a timeout changes nothing.
    QTest::qWait(400);
    QCOMPARE(calls, 1);
    QVERIFY(!freezer.isBusy());
}

void TestDesktopFreezer::guiKeepsTurningWhileWaiting()
{
    qputenv("TAVO_TEST_CAPTURE", "slow");
    DesktopFreezer freezer;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(freezer.request(QRect(0, 0, 100, 100), true, [&](const QPixmap &) { done = true; }));
    QVERIFY(clock.elapsed() < 100); // the request does not wait for the plug-in
    QTRY_VERIFY(done);
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
}

void TestDesktopFreezer::windowOpensWhenThePictureArrives()
{
    qputenv("TAVO_TEST_CAPTURE", "slow");
    auto *frame = new CaptureFrame;
    QPointer<CaptureFrame> guard(frame);
    frame->instantScreen();
    QVERIFY(!frame->isVisible());
    // Triggers while the picture is on its way are dropped.
    frame->instantRecord();
    QVERIFY(!frame->isVideo());
    QTRY_VERIFY(frame->isVisible());
    QCOMPARE(frame->frozenScreen().size(), QSize(200, 100));
    QCOMPARE(frame->frozenScreen().toImage().pixelColor(100, 50), QColor(Qt::red));
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestDesktopFreezer)
#include "tst_desktopfreezer.moc"
