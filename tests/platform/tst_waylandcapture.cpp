#include "core/globals.h"
#include "platform/pipewire/waylandcapture.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

class TestWaylandCapture : public QObject
{
    Q_OBJECT

private slots:
    void init() { qputenv("TAVO_TEST_CAPTURE", "image"); }
    void pluginBesideTheProgram();
    void missingPluginGivesNothing();
    void screenshot_data();
    void screenshot();
    void screenshotOnWorkerThread();
    void deviceLifeCycle();
    void failedGrabRemovesBinding();
    void deletionWaitsForRunningGrab();
    void hubSharesOneBinding();

private:
    static void usePlugin() { WaylandCapture::setPluginPath(QStringLiteral(TEST_PLUGIN)); }
};

void TestWaylandCapture::pluginBesideTheProgram()
{
    // An absolute path: a relative one would send the loader through its
    // search folders and the working folder.
    WaylandCapture::setPluginPath(QString());
    const QString path = WaylandCapture::pluginPath();
    QVERIFY(QDir::isAbsolutePath(path));
    QCOMPARE(path, QCoreApplication::applicationDirPath() + "/lib/tavopipewire");
}

void TestWaylandCapture::missingPluginGivesNothing()
{
    WaylandCapture::setPluginPath(QStringLiteral("/nonexistent/lib/tavopipewire"));
    QVERIFY(WaylandCapture::screenshot().isNull());
    QObject parent;
    QPointer<WaylandCapture> binding = new WaylandCapture(10, WaylandSession(), &parent);
    QVERIFY(!binding->hasDevice());
    QTRY_VERIFY(binding.isNull()); // removed itself at the next turn
    // A later use tries the load again.
    usePlugin();
    QVERIFY(!WaylandCapture::screenshot().isNull());
}

void TestWaylandCapture::screenshot_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("null");
    QTest::newRow("image") << QByteArray("image") << false;
    QTest::newRow("null") << QByteArray("null") << true;
    QTest::newRow("slow") << QByteArray("slow") << false;
}

void TestWaylandCapture::screenshot()
{
    QFETCH(QByteArray, mode);
    QFETCH(bool, null);
    usePlugin();
    qputenv("TAVO_TEST_CAPTURE", mode);
    const QPixmap shot = WaylandCapture::screenshot();
    QCOMPARE(shot.isNull(), null);
    if (!null) {
        QCOMPARE(shot.size(), QSize(200, 100));
        // Not GNOME, no timer: the portal path without keeping PipeWire.
        QCOMPARE(shot.toImage().pixelColor(50, 50), QColor(Qt::red));
        QCOMPARE(shot.toImage().pixelColor(5, 5), QColor(Qt::red));
    }
}

void TestWaylandCapture::screenshotOnWorkerThread()
{
    usePlugin();
    qputenv("TAVO_TEST_CAPTURE", "slow");
    Globals::instance().setTracking(true);
    QFuture<QImage> shot = QtConcurrent::run(
        [] { return WaylandCapture::screenshot(Globals::waylandSession()).toImage(); });
    shot.waitForFinished();
    Globals::instance().setTracking(false);
    QCOMPARE(shot.result().size(), QSize(200, 100));
    QCOMPARE(shot.result().pixelColor(5, 5), QColor(Qt::blue)); // keep PipeWire while tracking
}

void TestWaylandCapture::deviceLifeCycle()
{
    usePlugin();
    QObject parent;
    auto *binding = new WaylandCapture(25, WaylandSession(), &parent);
    QVERIFY(binding->hasDevice());
    QPointer<QObject> device = parent.findChild<QObject *>("testCaptureDevice");
    QVERIFY(device);
    QCOMPARE(device->property("fps").toInt(), 25);
    QCOMPARE(device->parent(), &parent); // the binding's parent, not the binding

    QPixmap pixmap;
    binding->grabPixmap(pixmap, QRect(0, 0, 30, 20));
    QCOMPARE(pixmap.size(), QSize(30, 20));
    QCoreApplication::processEvents();
    delete binding;
    QVERIFY(device.isNull()); // handed back to the plug-in
}

void TestWaylandCapture::failedGrabRemovesBinding()
{
    usePlugin();
    QObject parent;
    QPointer<WaylandCapture> binding = new WaylandCapture(10, WaylandSession(), &parent);
    qputenv("TAVO_TEST_CAPTURE", "failgrab");
    QPixmap pixmap;
    binding->grabPixmap(pixmap, QRect(0, 0, 10, 10));
    QVERIFY(pixmap.isNull());
    QTRY_VERIFY(binding.isNull());
}

void TestWaylandCapture::deletionWaitsForRunningGrab()
{
    // A recorder's capture thread grabs while the GUI thread deletes the
    // binding: the deletion waits for the grab, which still reads its
    // device, and a grab after it finds the device gone.
    usePlugin();
    qputenv("TAVO_TEST_CAPTURE", "slowgrab");
    QObject parent;
    auto *binding = new WaylandCapture(12, WaylandSession(), &parent);
    QPointer<QObject> device = parent.findChild<QObject *>("testCaptureDevice");
    std::shared_ptr<WaylandCapture::Grabber> grabber = binding->grabber();
    qunsetenv("TAVO_TEST_GRAB_STATE");
    QFuture<QImage> running = QtConcurrent::run([grabber] {
        QPixmap pixmap;
        return grabber->grabPixmap(pixmap, QRect(0, 0, 6, 4)) ? pixmap.toImage() : QImage();
    });
    // Inside the 300 ms grab, the deletion comes.
    QTRY_COMPARE(qgetenv("TAVO_TEST_GRAB_STATE"), QByteArray("running"));
    delete binding;
    QCOMPARE(qgetenv("TAVO_TEST_GRAB_STATE"), QByteArray("done")); // it waited for the grab
    QVERIFY(device.isNull());
    running.waitForFinished();
    QCOMPARE(running.result().size(), QSize(6, 4));
    QCOMPARE(running.result().pixelColor(0, 0), QColor(255, 255, 12));

    QPixmap untouched(3, 3);
    untouched.fill(Qt::magenta);
    QVERIFY(!grabber->grabPixmap(untouched, QRect(0, 0, 6, 4)));
    QCOMPARE(untouched.size(), QSize(3, 3));
}

void TestWaylandCapture::hubSharesOneBinding()
{
    usePlugin();
    QWidget window;
    Globals::instance().setMainWindow(&window);
    Globals &hub = Globals::instance();
    WaylandCapture *first = hub.waylandCapture(30);
    QVERIFY(first);
    QCOMPARE(hub.waylandCapture(5), first); // the first rate stays
    QCOMPARE(first->parent(), &window);
    QSignalSpy closed(&hub, &Globals::pipewireClosed);
    delete first;
    QCOMPARE(closed.count(), 1);
    WaylandCapture *second = hub.waylandCapture(5);
    QVERIFY(second && second != first);
    delete second;
    Globals::instance().setMainWindow(nullptr);
}

QTEST_MAIN(TestWaylandCapture)
#include "tst_waylandcapture.moc"
