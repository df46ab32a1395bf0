// Pictures through the built plug-in: fake portal and Mutter services on a
// private bus hand out streams of test producers on the tests' PipeWire
// daemon.

#include "fakemutter.h"
#include "fakeportal.h"
#include "privatebus.h"
#include "recording/waylandcapture.h"
#include "tavopipewireinterface.h"
#include "testproducer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPluginLoader>
#include <QPointer>
#include <QtConcurrent>
#include <QtTest>

#include <pipewire/pipewire.h>

#include <memory>

namespace {
const QString pluginPath = QStringLiteral(TAVO_BINARY_DIR "/lib/libtavopipewire.so");

bool yes()
{
    return true;
}
bool no()
{
    return false;
}

// A producer of width x height in one colour.
std::unique_ptr<TestProducer> screen(int width, int height, const QColor &colour)
{
    auto producer = std::make_unique<TestProducer>(SPA_VIDEO_FORMAT_BGRx, QSize(width, height));
    producer->setColours(colour, colour);
    return producer;
}

QColor colourAt(const QPixmap &pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}
} // namespace

class TestPipewireScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void portalScreenshotOfTwoScreens();
    void mutterScreenshot();
    void liveGrabAcrossScreens();
    void bindingScreenshotOnWorker();
    void bindingLiveGrab();

private:
    TavoPipewireInterface *m_interface = nullptr;
    FakePortal m_portal;
    FakeMutter m_mutter;
};

void TestPipewireScreenshot::initTestCase()
{
    // QtDBus holds back the session bus's messages until the main thread's
    // event loop has run once, as it has in tavo before any screenshot.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QCoreApplication::processEvents();
    const QByteArray runtime = qgetenv("PIPEWIRE_RUNTIME_DIR");
    QVERIFY2(!runtime.isEmpty(), "the tests' PipeWire daemon is not running");
    m_portal.setPipeWireSocket(QString::fromLocal8Bit(runtime) + "/pipewire-0");

    QPluginLoader loader(pluginPath);
    m_interface = qobject_cast<TavoPipewireInterface *>(loader.instance());
    QVERIFY2(m_interface, qPrintable(loader.errorString()));
}

void TestPipewireScreenshot::init()
{
    QVERIFY(m_portal.start());
    QVERIFY(m_mutter.start());
    m_portal.clearCalls();
    m_mutter.clearCalls();
}

void TestPipewireScreenshot::portalScreenshotOfTwoScreens()
{
    const auto left = screen(64, 48, Qt::red);
    const auto right = screen(32, 40, Qt::blue);
    FakePortal::Script script;
    script.startResults
        = FakePortal::startResults({FakePortalStream::monitor(right->nodeId(), {64, 0}, {32, 40}),
                                    FakePortalStream::monitor(left->nodeId(), {0, 0}, {64, 48})},
                                   QStringLiteral("granted-e2e"));
    m_portal.setScript(script);

    for (int shot = 0; shot < 2; ++shot) {
        const QPixmap pixmap = m_interface->screenshot(no, yes);
        QCOMPARE(pixmap.size(), QSize(96, 48));
        QCOMPARE(colourAt(pixmap, 10, 10), QColor(Qt::red));
        QCOMPARE(colourAt(pixmap, 63, 47), QColor(Qt::red));
        QCOMPARE(colourAt(pixmap, 64, 0), QColor(Qt::blue));
        QCOMPARE(colourAt(pixmap, 95, 39), QColor(Qt::blue));
    }
    // The second screenshot offers the token the first was granted, and
    // both sessions are closed.
    const auto select = m_portal.calls("SelectSources");
    QCOMPARE(select.size(), 2);
    QCOMPARE(select[0].options(1).value("restore_token").toString(), QString());
    QCOMPARE(select[1].options(1).value("restore_token").toString(), QString("granted-e2e"));
    QTRY_COMPARE(m_portal.calls("Close").size(), 2);
}

void TestPipewireScreenshot::mutterScreenshot()
{
    const auto only = screen(40, 30, Qt::green);
    FakeMutter::Script script;
    script.nodeId = only->nodeId();
    m_mutter.setScript(script);

    const QPixmap pixmap = m_interface->screenshot(yes, no);
    QCOMPARE(pixmap.size(), QSize(40, 30));
    QCOMPARE(colourAt(pixmap, 20, 15), QColor(Qt::green));
    QCOMPARE(members(m_mutter.calls()),
             QStringList({"CreateSession", "RecordArea", "Start", "Stop"}));
    QVERIFY(m_portal.calls().isEmpty());
}

void TestPipewireScreenshot::liveGrabAcrossScreens()
{
    const auto left = screen(64, 48, Qt::red);
    const auto right = screen(64, 48, Qt::blue);
    FakePortal::Script script;
    script.startResults
        = FakePortal::startResults({FakePortalStream::monitor(left->nodeId(), {0, 0}, {64, 48}),
                                    FakePortalStream::monitor(right->nodeId(), {64, 0}, {64, 48})});
    m_portal.setScript(script);

    QObject owner;
    QPointer<QObject> device = m_interface->video(25, no, yes, &owner);
    QVERIFY(device);
    QPixmap pixmap;
    const QRect across(48, 8, 32, 16);
    QTRY_VERIFY_WITH_TIMEOUT(m_interface->grabPixmap(device, pixmap, across) && !pixmap.isNull(),
                             10000);
    QCOMPARE(pixmap.size(), across.size());
    QCOMPARE(colourAt(pixmap, 0, 0), QColor(Qt::red));
    QCOMPARE(colourAt(pixmap, 15, 15), QColor(Qt::red));
    QCOMPARE(colourAt(pixmap, 16, 0), QColor(Qt::blue));
    QCOMPARE(colourAt(pixmap, 31, 15), QColor(Qt::blue));
    m_interface->destroyPipewire(device);
    QVERIFY(!device);
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
}

// Two screens side by side at the fake portal.
struct TwoScreens
{
    TwoScreens(FakePortal &portal)
    {
        FakePortal::Script script;
        script.startResults = FakePortal::startResults(
            {FakePortalStream::monitor(left->nodeId(), {0, 0}, {64, 48}),
             FakePortalStream::monitor(right->nodeId(), {64, 0}, {32, 40})});
        portal.setScript(script);
    }
    std::unique_ptr<TestProducer> left = screen(64, 48, Qt::red);
    std::unique_ptr<TestProducer> right = screen(32, 40, Qt::blue);
};

void TestPipewireScreenshot::bindingScreenshotOnWorker()
{
    // As the time-tracking engine takes a timer screenshot: tavo's binding,
    // the plug-in from tavo's lib folder, on a worker thread.
    TwoScreens screens(m_portal);
    WaylandCapture::setPluginPath(QStringLiteral(TAVO_BINARY_DIR "/lib/tavopipewire"));
    const QPixmap pixmap = QtConcurrent::run(&WaylandCapture::screenshot).result();
    QCOMPARE(pixmap.size(), QSize(96, 48));
    QCOMPARE(colourAt(pixmap, 0, 0), QColor(Qt::red));
    QCOMPARE(colourAt(pixmap, 95, 0), QColor(Qt::blue));
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
}

void TestPipewireScreenshot::bindingLiveGrab()
{
    TwoScreens screens(m_portal);
    WaylandCapture::setPluginPath(QStringLiteral(TAVO_BINARY_DIR "/lib/tavopipewire"));
    QObject owner;
    QPointer<WaylandCapture> binding = new WaylandCapture(25, &owner);
    QVERIFY(binding->hasDevice());
    QPixmap pixmap;
    QTRY_VERIFY_WITH_TIMEOUT((binding->grabPixmap(pixmap, QRect(60, 0, 8, 8)), !pixmap.isNull()),
                             10000);
    QCOMPARE(colourAt(pixmap, 3, 0), QColor(Qt::red));
    QCOMPARE(colourAt(pixmap, 4, 0), QColor(Qt::blue));
    QVERIFY(binding);
    delete binding;
    QTRY_COMPARE(m_portal.calls("Close").size(), 1);
}

int main(int argc, char **argv)
{
    PrivateBus bus;
    if (!bus.start()) {
        qCritical("Cannot start a private D-Bus daemon");
        return 1;
    }
    pw_init(&argc, &argv);
    QApplication app(argc, argv);
    TestPipewireScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipewirescreenshot.moc"
