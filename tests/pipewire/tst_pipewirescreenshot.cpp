// Pictures through the built plug-in: fake portal and Mutter services on a
// private bus hand out streams of test producers on the tests' PipeWire
// daemon. Runs on the two-screen display.

#include "core/globals.h"
#include "fakemutter.h"
#include "fakeportal.h"
#include "platform/pipewire/waylandcapture.h"
#include "privatebus.h"
#include "tavopipewireinterface.h"
#include "testproducer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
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
    void mutterScreenshotOfTwoScreens();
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
    // The first capture device of the process: its id takes the counter's
    // first value, then every request its own, then the PipeWire thread.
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
    QTRY_COMPARE(m_portal.calls("Close").size(), 2);
    const QStringList oneSession {"CreateSession", "SelectSources", "Start", "OpenPipeWireRemote",
                                  "Close"};
    QCOMPARE(members(m_portal.calls()), oneSession + oneSession);

    const auto create = m_portal.calls("CreateSession");
    const auto select = m_portal.calls("SelectSources");
    const auto start = m_portal.calls("Start");
    const auto remote = m_portal.calls("OpenPipeWireRemote");
    const auto close = m_portal.calls("Close");
    const QList<QList<qint64>> tokens {{1, 2, 3, 4}, {7, 8, 9, 10}};
    for (int shot = 0; shot < 2; ++shot) {
        const QVariantMap options = create[shot].options(0);
        QCOMPARE(options.keys(), QStringList({"handle_token", "session_handle_token"}));
        const QList<qint64> numbers {tokenNumber(options.value("handle_token")),
                                     tokenNumber(options.value("session_handle_token")),
                                     tokenNumber(select[shot].options(1).value("handle_token")),
                                     tokenNumber(start[shot].options(2).value("handle_token"))};
        QCOMPARE(numbers, tokens[shot]);

        // Every later call names the session the portal made.
        const QString handle = close[shot].path;
        QVERIFY(handle.endsWith("/tavou" + QString::number(tokens[shot][1])));
        for (const FakeCall *call : {&select[shot], &start[shot], &remote[shot]})
            QCOMPARE(call->args.value(0).value<QDBusObjectPath>().path(), handle);
        QCOMPARE(start[shot].args.value(1), QVariant(QString()));
        QCOMPARE(describeOptions(start[shot].options(2)), QString());
        QCOMPARE(remote[shot].args.value(1), QVariant(QVariantMap()));
    }
    // The second screenshot offers the token the first was granted.
    QCOMPARE(
        describeOptions(select[0].options(1)),
        QString("cursor_mode=u:1 multiple=b:true persist_mode=u:2 restore_token=s: types=u:1"));
    QCOMPARE(describeOptions(select[1].options(1)),
             QString("cursor_mode=u:1 multiple=b:true persist_mode=u:2 "
                     "restore_token=s:granted-e2e types=u:1"));
}

void TestPipewireScreenshot::mutterScreenshotOfTwoScreens()
{
    // One stream of the whole desktop: 1920x1080 at 0,0 and 1280x1024 at
    // 1920,0.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    const auto desktop = std::make_unique<TestProducer>(SPA_VIDEO_FORMAT_BGRx, QSize(3200, 1080), 0,
                                                        0, spa_fraction {5, 1});
    desktop->setColours(Qt::green, Qt::magenta);
    FakeMutter::Script script;
    script.nodeId = desktop->nodeId();
    m_mutter.setScript(script);

    const QPixmap pixmap = m_interface->screenshot(yes, no);
    QCOMPARE(pixmap.size(), QSize(3200, 1080));
    QCOMPARE(colourAt(pixmap, 0, 0), QColor(Qt::green));
    QCOMPARE(colourAt(pixmap, 1599, 1079), QColor(Qt::green));
    QCOMPARE(colourAt(pixmap, 1600, 0), QColor(Qt::magenta));
    QCOMPARE(colourAt(pixmap, 3199, 1079), QColor(Qt::magenta));

    const auto calls = m_mutter.calls();
    QCOMPARE(members(calls), QStringList({"CreateSession", "RecordArea", "Start", "Stop"}));
    QCOMPARE(calls[0].args, QVariantList {QVariantMap()});
    QCOMPARE(calls[1].path, FakeMutter::sessionPath);
    const QVariantList area = calls[1].args;
    QCOMPARE(area.size(), 5);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(area[i].userType(), int(QMetaType::Int));
    QCOMPARE(area.mid(0, 4), QVariantList({0, 0, 3200, 1080}));
    const QVariantMap properties = area[4].toMap();
    QCOMPARE(properties.value("cursor-mode").userType(), int(QMetaType::Int));
    QCOMPARE(properties.value("cursor-mode").toInt(), 0);
    QCOMPARE(describeOptions(properties, {"cursor-mode"}), QString("is-recording=b:true"));
    QCOMPARE(calls[3].path, FakeMutter::sessionPath);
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

    // A live device offers no restore token and asks not to persist.
    QCOMPARE(
        members(m_portal.calls()),
        QStringList({"CreateSession", "SelectSources", "Start", "OpenPipeWireRemote", "Close"}));
    QCOMPARE(describeOptions(m_portal.calls("SelectSources").first().options(1)),
             QString("cursor_mode=u:1 multiple=b:true persist_mode=u:0 types=u:1"));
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
    const QPixmap pixmap = QtConcurrent::run([] {
                               return WaylandCapture::screenshot(Globals::waylandSession());
                           }).result();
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
    QPointer<WaylandCapture> binding = new WaylandCapture(25, Globals::waylandSession(), &owner);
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
    // The two-screen display: 1920x1080 at 0,0 and 1280x1024 at 1920,0.
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    pw_init(&argc, &argv);
    QApplication app(argc, argv);
    TestPipewireScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipewirescreenshot.moc"
