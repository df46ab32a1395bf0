#include "capture/pipewireglobals.h"
#include "capture/pipewirescreendev.h"
#include "fakesession.h"
#include "testproducer.h"

#include <QGuiApplication>
#include <QMutex>
#include <QScopeGuard>
#include <QTest>

#include <pipewire/pipewire.h>
#include <spa/param/format.h>
#include <spa/pod/iter.h>

#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

QMutex logMutex;
QStringList logLines;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logLines << message;
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

QStringList logged(const QString &prefix)
{
    QMutexLocker lock(&logMutex);
    return logLines.filter(prefix);
}

const auto never = [] {
    return false;
};
const auto always = [] {
    return true;
};

// Producers for screens at the given geometries, each in its own colours,
// and a session factory that hands them to the next device.
struct Desktop
{
    std::vector<std::unique_ptr<TestProducer>> producers;
    QList<StreamInfo> streams;

    void add(const QRect &geometry, const QColor &colour,
             spa_video_format format = SPA_VIDEO_FORMAT_BGRx, int padding = 0, int offset = 0,
             spa_fraction rate = {30, 1})
    {
        producers.push_back(
            std::make_unique<TestProducer>(format, geometry.size(), padding, offset, rate));
        producers.back()->setColours(colour, colour);
        streams << StreamInfo {producers.back()->nodeId(), 1, geometry};
    }

    void install(int remoteFd = -1, const QString &failure = {}) const
    {
        const QList<StreamInfo> list = streams;
        PipewireGlobals::setSessionFactory(
            [list, remoteFd, failure](bool, ScreenCastSession::Mode mode) {
                return new FakeSession(mode, list, remoteFd, failure);
            });
    }
};

// A client of the daemon that reads the full properties and the offered
// format of every capture stream ("media.role" Screen).
class Inspector
{
public:
    struct Node
    {
        QMap<QString, QString> props;
        QByteArray enumFormat;
    };

    Inspector();
    ~Inspector();
    // The stream nodes by their media.name.
    QMap<QString, Node> screenNodes();

private:
    struct Bound
    {
        Inspector *self = nullptr;
        pw_node *proxy = nullptr;
        spa_hook listener {};
        Node node;
    };
    static void global(void *data, uint32_t id, uint32_t, const char *type, uint32_t,
                       const spa_dict *props);
    static void info(void *data, const pw_node_info *info);
    static void param(void *data, int, uint32_t, uint32_t, uint32_t, const spa_pod *param);
    static void done(void *data, uint32_t id, int seq);
    static void error(void *data, uint32_t id, int seq, int res, const char *message);
    // With the loop locked: waits until the daemon has answered a sync, so
    // that every event it sent before has been delivered.
    bool roundTrip();

    pw_thread_loop *m_loop;
    pw_context *m_context;
    pw_core *m_core;
    pw_registry *m_registry;
    spa_hook m_coreListener {};
    spa_hook m_registryListener {};
    QList<uint32_t> m_screens;
    int m_syncSeq = 0;
    bool m_synced = false;
};

Inspector::Inspector()
{
    m_loop = pw_thread_loop_new("inspector", nullptr);
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    pw_thread_loop_start(m_loop);
    pw_thread_loop_lock(m_loop);
    m_core = pw_context_connect(m_context, nullptr, 0);
    static const pw_core_events coreEvents = [] {
        pw_core_events e {};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = done;
        e.error = error;
        return e;
    }();
    pw_core_add_listener(m_core, &m_coreListener, &coreEvents, this);
    m_registry = pw_core_get_registry(m_core, PW_VERSION_REGISTRY, 0);
    static const pw_registry_events events = [] {
        pw_registry_events e {};
        e.version = PW_VERSION_REGISTRY_EVENTS;
        e.global = global;
        return e;
    }();
    pw_registry_add_listener(m_registry, &m_registryListener, &events, this);
    pw_thread_loop_unlock(m_loop);
}

Inspector::~Inspector()
{
    pw_thread_loop_stop(m_loop);
    pw_proxy_destroy(reinterpret_cast<pw_proxy *>(m_registry));
    spa_hook_remove(&m_coreListener);
    pw_core_disconnect(m_core);
    pw_context_destroy(m_context);
    pw_thread_loop_destroy(m_loop);
}

void Inspector::global(void *data, uint32_t id, uint32_t, const char *type, uint32_t,
                       const spa_dict *props)
{
    auto *self = static_cast<Inspector *>(data);
    const char *role = props ? spa_dict_lookup(props, PW_KEY_MEDIA_ROLE) : nullptr;
    if (qstrcmp(type, PW_TYPE_INTERFACE_Node) == 0 && qstrcmp(role, "Screen") == 0)
        self->m_screens << id;
}

void Inspector::done(void *data, uint32_t id, int seq)
{
    auto *self = static_cast<Inspector *>(data);
    if (id == PW_ID_CORE && seq == self->m_syncSeq) {
        self->m_synced = true;
        pw_thread_loop_signal(self->m_loop, false);
    }
}

void Inspector::error(void *data, uint32_t id, int, int res, const char *message)
{
    qWarning("Inspector: PipeWire error on %u: %d %s", id, res, message);
    if (id == PW_ID_CORE)
        pw_thread_loop_signal(static_cast<Inspector *>(data)->m_loop, false);
}

bool Inspector::roundTrip()
{
    m_synced = false;
    m_syncSeq = pw_core_sync(m_core, PW_ID_CORE, m_syncSeq);
    while (!m_synced) {
        if (pw_thread_loop_timed_wait(m_loop, 10) != 0)
            return false;
    }
    return true;
}

void Inspector::info(void *data, const pw_node_info *info)
{
    auto *bound = static_cast<Bound *>(data);
    if (!info->props)
        return;
    for (uint32_t i = 0; i < info->props->n_items; ++i)
        bound->node.props.insert(info->props->items[i].key, info->props->items[i].value);
}

void Inspector::param(void *data, int, uint32_t, uint32_t, uint32_t, const spa_pod *param)
{
    auto *bound = static_cast<Bound *>(data);
    if (bound->node.enumFormat.isEmpty() && param)
        bound->node.enumFormat
            = QByteArray(reinterpret_cast<const char *>(param), int(SPA_POD_SIZE(param)));
}

QMap<QString, Inspector::Node> Inspector::screenNodes()
{
    static const pw_node_events events = [] {
        pw_node_events e {};
        e.version = PW_VERSION_NODE_EVENTS;
        e.info = info;
        e.param = param;
        return e;
    }();
    pw_thread_loop_lock(m_loop);
    const bool listed = roundTrip(); // the registry has told of every node
    std::vector<std::unique_ptr<Bound>> bound;
    for (uint32_t id : m_screens) {
        auto b = std::make_unique<Bound>();
        b->self = this;
        b->proxy = static_cast<pw_node *>(
            pw_registry_bind(m_registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        pw_node_add_listener(b->proxy, &b->listener, &events, b.get());
        pw_node_enum_params(b->proxy, 0, SPA_PARAM_EnumFormat, 0, 0, nullptr);
        bound.push_back(std::move(b));
    }
    const bool described = listed && roundTrip(); // and each node of itself
    QMap<QString, Node> nodes;
    for (auto &b : bound) {
        nodes.insert(b->node.props.value(PW_KEY_MEDIA_NAME), b->node);
        spa_hook_remove(&b->listener);
        pw_proxy_destroy(reinterpret_cast<pw_proxy *>(b->proxy));
    }
    pw_thread_loop_unlock(m_loop);
    if (!described)
        qWarning("Inspector: the PipeWire daemon did not answer a sync");
    return described ? nodes : QMap<QString, Node>();
}

// The values of a choice property of a format object: default first.
template<typename T> QVector<T> choiceValues(const QByteArray &format, uint32_t key)
{
    const auto *pod = reinterpret_cast<const spa_pod *>(format.constData());
    const spa_pod_prop *prop = spa_pod_find_prop(pod, nullptr, key);
    if (!prop)
        return {};
    uint32_t count = 0, choice = 0;
    const spa_pod *values = spa_pod_get_values(&prop->value, &count, &choice);
    const auto *first = static_cast<const T *>(SPA_POD_BODY_CONST(values));
    return QVector<T>(first, first + count);
}

int connectedSocket()
{
    const QByteArray dir = qgetenv("PIPEWIRE_RUNTIME_DIR");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, (dir + "/pipewire-0").constData(), sizeof(address.sun_path));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

QRgb pixelAt(const QPixmap &pixmap, int x, int y)
{
    return pixmap.toImage().pixel(x, y) | 0xff000000u;
}

} // namespace

class TestPipewireCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void streamsAndOffer();
    void negotiation_data();
    void negotiation();
    void frameRateFallback();
    void remoteDescriptor();
    void composition_data();
    void composition();
    void grabs_data();
    void grabs();
    void firstFrameGates();
    void frameTimeout();
    void producerDisappears();
    void sessionFailure();
    void concurrentGrabs();
};

void TestPipewireCapture::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("PIPEWIRE_RUNTIME_DIR"), "run through ctest");
    pw_init(nullptr, nullptr);
    qInstallMessageHandler(collect);
}

void TestPipewireCapture::init()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
    PipewireGlobals::setFrameTimeout(5s);
}

void TestPipewireCapture::streamsAndOffer()
{
    Desktop desktop;
    desktop.add({0, 0, 64, 32}, Qt::red);
    desktop.add({64, 0, 48, 24}, Qt::green);
    desktop.add({112, 0, 16, 16}, Qt::blue);
    desktop.install();
    PipewireScreenDev device(25, never, always, nullptr);
    QTRY_VERIFY(logged("Stream format:").size() >= 3);

    Inspector inspector;
    const auto nodes = inspector.screenNodes();
    QCOMPARE(nodes.size(), 3);
    for (int i = 1; i <= 3; ++i) {
        const auto props = nodes.value(QStringLiteral("TAVO Screen Capture%1").arg(i)).props;
        QCOMPARE(props.value(PW_KEY_MEDIA_TYPE), QStringLiteral("Video"));
        QCOMPARE(props.value(PW_KEY_MEDIA_CATEGORY), QStringLiteral("Capture"));
        QCOMPARE(props.value(PW_KEY_MEDIA_ROLE), QStringLiteral("Screen"));
    }
    const QByteArray offer = nodes.value(QStringLiteral("TAVO Screen Capture2")).enumFormat;
    QVERIFY(!offer.isEmpty());
    QCOMPARE(choiceValues<uint32_t>(offer, SPA_FORMAT_VIDEO_format),
             (QVector<uint32_t> {SPA_VIDEO_FORMAT_RGB, SPA_VIDEO_FORMAT_RGB, SPA_VIDEO_FORMAT_BGR,
                                 SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_BGRA,
                                 SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_BGRx}));
    const auto sizes = choiceValues<spa_rectangle>(offer, SPA_FORMAT_VIDEO_size);
    QCOMPARE(sizes.size(), 3);
    QCOMPARE(QSize(int(sizes[0].width), int(sizes[0].height)), QSize(48, 24));
    QCOMPARE(QSize(int(sizes[1].width), int(sizes[1].height)), QSize(1, 1));
    QCOMPARE(QSize(int(sizes[2].width), int(sizes[2].height)), QSize(8192, 4320));
    const auto rates = choiceValues<spa_fraction>(offer, SPA_FORMAT_VIDEO_framerate);
    QCOMPARE(rates.size(), 3);
    QCOMPARE(rates[0].num, 25u);
    QCOMPARE(rates[0].denom, 1u);
    QCOMPARE(rates[1].num, 0u);
    QCOMPARE(rates[2].num, 1000u);
}

void TestPipewireCapture::negotiation_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<int>("padding");
    QTest::newRow("RGB") << int(SPA_VIDEO_FORMAT_RGB) << "bgr24" << 7;
    QTest::newRow("BGR") << int(SPA_VIDEO_FORMAT_BGR) << "rgb24" << 5;
    QTest::newRow("RGBA") << int(SPA_VIDEO_FORMAT_RGBA) << "abgr" << 16;
    QTest::newRow("BGRA") << int(SPA_VIDEO_FORMAT_BGRA) << "argb" << 12;
    QTest::newRow("RGBx") << int(SPA_VIDEO_FORMAT_RGBx) << "0bgr" << 4;
    QTest::newRow("BGRx padded") << int(SPA_VIDEO_FORMAT_BGRx) << "0rgb" << 64;
    QTest::newRow("BGRx packed") << int(SPA_VIDEO_FORMAT_BGRx) << "0rgb" << 0;
}

// Every offered format reaches 32-bit RGB with its colours, whatever the
// line padding and chunk offset of the producer.
void TestPipewireCapture::negotiation()
{
    QFETCH(int, format);
    QFETCH(QString, pixelFormat);
    QFETCH(int, padding);
    Desktop desktop;
    desktop.add({0, 0, 33, 9}, Qt::red, spa_video_format(format), padding, 48);
    desktop.producers[0]->setColours(Qt::red, QColor(0, 128, 255));
    desktop.install();
    PipewireScreenDev device(never, always);
    const QPixmap picture = device.pixmap();
    QCOMPARE(device.state(), int(PipewireScreenDev::Running));
    QCOMPARE(picture.size(), QSize(33, 9));
    QCOMPARE(pixelAt(picture, 0, 0), qRgb(255, 0, 0));
    QCOMPARE(pixelAt(picture, 15, 8), qRgb(255, 0, 0));
    QCOMPARE(pixelAt(picture, 16, 0), qRgb(0, 128, 255));
    QCOMPARE(pixelAt(picture, 32, 8), qRgb(0, 128, 255));
    const QStringList formats = logged("Stream format:");
    QVERIFY(!formats.isEmpty());
    QVERIFY2(formats.last().contains("format=" + pixelFormat + " "), qPrintable(formats.last()));
    QVERIFY(formats.last().contains("width= 33 ,height= 9"));
}

void TestPipewireCapture::frameRateFallback()
{
    Desktop desktop;
    desktop.add({0, 0, 16, 16}, Qt::red, SPA_VIDEO_FORMAT_BGRx, 0, 0, {0, 1});
    desktop.install();
    PipewireScreenDev device(12, never, always, nullptr);
    QTRY_VERIFY(!logged("Stream format:").isEmpty());
    QVERIFY2(logged("Stream format:").last().contains("fps= 12 "),
             qPrintable(logged("Stream format:").last()));
}

// A remote handed over by the session is used, and closed with the device.
void TestPipewireCapture::remoteDescriptor()
{
    Desktop desktop;
    desktop.add({0, 0, 16, 16}, Qt::green);
    const int fd = connectedSocket();
    QVERIFY(fd >= 0);
    desktop.install(fd);
    {
        PipewireScreenDev device(never, always);
        QCOMPARE(pixelAt(device.pixmap(), 8, 8), qRgb(0, 255, 0));
        QVERIFY(fcntl(fd, F_GETFD) >= 0);
    }
    QCOMPARE(fcntl(fd, F_GETFD), -1);
}

using Layout = QList<QRect>;

void TestPipewireCapture::composition_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QSize>("size");
    QTest::newRow("two side by side") << Layout {{0, 0, 40, 20}, {40, 0, 40, 20}} << QSize(80, 20);
    QTest::newRow("three side by side")
        << Layout {{0, 0, 40, 20}, {40, 0, 30, 20}, {70, 0, 20, 20}} << QSize(90, 20);
    QTest::newRow("not at the origin")
        << Layout {{100, 50, 40, 20}, {140, 50, 40, 20}} << QSize(80, 20);
    QTest::newRow("stacked") << Layout {{0, 0, 40, 20}, {0, 20, 40, 20}} << QSize(40, 40);
    QTest::newRow("offset vertically")
        << Layout {{0, 10, 40, 20}, {40, 0, 40, 20}} << QSize(80, 30);
}

// Each screen lands at its geometry minus the desktop's top-left corner.
void TestPipewireCapture::composition()
{
    QFETCH(Layout, layout);
    QFETCH(QSize, size);
    const QList<QColor> colours {Qt::red, Qt::green, Qt::blue};
    Desktop desktop;
    for (int i = 0; i < layout.size(); ++i)
        desktop.add(layout[i], colours[i]);
    desktop.install();
    PipewireScreenDev device(never, always);
    const QPixmap picture = device.pixmap();
    QCOMPARE(picture.size(), size);
    QRect united;
    for (const QRect &geometry : layout)
        united |= geometry;
    for (int i = 0; i < layout.size(); ++i) {
        const QRect place = layout[i].translated(-united.topLeft());
        QCOMPARE(pixelAt(picture, place.left(), place.top()), colours[i].rgb());
        QCOMPARE(pixelAt(picture, place.right(), place.bottom()), colours[i].rgb());
    }
}

void TestPipewireCapture::grabs_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QRect>("rect");
    const Layout sideBySide {{0, 0, 64, 32}, {64, 0, 64, 32}};
    QTest::newRow("across two") << sideBySide << QRect(10, 5, 100, 20);
    QTest::newRow("second only") << sideBySide << QRect(70, 2, 20, 10);
    QTest::newRow("first only") << sideBySide << QRect(0, 0, 64, 32);
    QTest::newRow("stacked") << Layout {{0, 0, 64, 32}, {0, 32, 64, 32}} << QRect(5, 16, 50, 32);
    QTest::newRow("not at the origin")
        << Layout {{200, 100, 64, 32}, {264, 100, 64, 32}} << QRect(250, 110, 40, 10);
}

// A live grab shows each screen's part of the rectangle where it lies.
void TestPipewireCapture::grabs()
{
    QFETCH(Layout, layout);
    QFETCH(QRect, rect);
    const QList<QColor> colours {Qt::red, Qt::blue};
    Desktop desktop;
    for (int i = 0; i < layout.size(); ++i)
        desktop.add(layout[i], colours[i]);
    desktop.install();
    PipewireScreenDev device(30, never, always, nullptr);
    QPixmap picture;
    QTRY_VERIFY(device.grabPixmap(picture, rect) && !picture.isNull());
    QCOMPARE(picture.size(), rect.size());
    for (int y = 0; y < rect.height(); y += 3) {
        for (int x = 0; x < rect.width(); x += 3) {
            const QPoint point = rect.topLeft() + QPoint(x, y);
            const int screen = layout[0].contains(point) ? 0 : 1;
            QCOMPARE(pixelAt(picture, x, y), colours[screen].rgb());
        }
    }
    // The same rectangle again only draws.
    QVERIFY(device.grabPixmap(picture, rect));
    QCOMPARE(picture.size(), rect.size());
}

void TestPipewireCapture::firstFrameGates()
{
    Desktop desktop;
    desktop.add({0, 0, 32, 16}, Qt::red);
    desktop.add({32, 0, 32, 16}, Qt::blue);
    desktop.producers[1]->setSending(false);
    desktop.install();

    {
        PipewireScreenDev live(30, never, always, nullptr);
        QTRY_VERIFY(!logged("Stream format:").isEmpty());
        QPixmap untouched(3, 3);
        untouched.fill(Qt::yellow);
        QTest::qWait(300);
        QVERIFY(live.grabPixmap(untouched, {0, 0, 64, 16}));
        QCOMPARE(untouched.size(), QSize(3, 3));
    }

    std::atomic<bool> done {false};
    QPixmap picture;
    std::thread waiter([&] {
        PipewireScreenDev device(never, always);
        picture = device.pixmap();
        done = true;
    });
    const auto join = qScopeGuard([&] {
        desktop.producers[1]->setSending(true);
        waiter.join();
    });
    QTest::qWait(800);
    QVERIFY(!done);
    desktop.producers[1]->setSending(true);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(picture.size(), QSize(64, 16));
    QCOMPARE(pixelAt(picture, 40, 8), QColor(Qt::blue).rgb());
}

// Once the session has started, a screen that sends nothing ends the
// screenshot after the frame time-out.
void TestPipewireCapture::frameTimeout()
{
    PipewireGlobals::setFrameTimeout(400ms);
    Desktop desktop;
    desktop.add({0, 0, 16, 16}, Qt::red);
    desktop.producers[0]->setSending(false);
    desktop.install();
    const auto begin = std::chrono::steady_clock::now();
    PipewireScreenDev device(never, always);
    QVERIFY(device.pixmap().isNull());
    const auto waited = std::chrono::steady_clock::now() - begin;
    QVERIFY(waited >= 400ms);
    QVERIFY(waited < 4s);
    QCOMPARE(device.state(), int(PipewireScreenDev::Failed));
    QVERIFY(!logged("No frames from every screen").isEmpty());
}

void TestPipewireCapture::producerDisappears()
{
    Desktop desktop;
    desktop.add({0, 0, 16, 16}, Qt::red);
    desktop.install();
    PipewireScreenDev device(30, never, always, nullptr);
    QPixmap picture;
    QTRY_VERIFY(device.grabPixmap(picture, {0, 0, 16, 16}) && !picture.isNull());
    // The stream just delivers no more: grabs keep the last picture.
    desktop.producers.clear();
    QTest::qWait(1000);
    QPixmap later;
    QVERIFY(device.grabPixmap(later, {0, 0, 16, 16}));
    QCOMPARE(pixelAt(later, 8, 8), qRgb(255, 0, 0));

    // A screenshot whose screen is gone before its first frame is null.
    PipewireGlobals::setFrameTimeout(500ms);
    Desktop gone;
    gone.add({0, 0, 16, 16}, Qt::red);
    gone.producers[0]->setSending(false);
    gone.install();
    gone.producers.clear();
    {
        PipewireScreenDev screenshot(never, always);
        QVERIFY(screenshot.pixmap().isNull());
    }
}

void TestPipewireCapture::sessionFailure()
{
    Desktop desktop;
    desktop.install(-1, QStringLiteral("The user cancelled"));
    {
        PipewireScreenDev screenshot(never, always);
        QVERIFY(screenshot.pixmap().isNull());
        QVERIFY(!logged("The user cancelled").isEmpty());
    }

    PipewireScreenDev live(30, never, always, nullptr);
    QPixmap picture;
    QTRY_VERIFY(!live.grabPixmap(picture, {0, 0, 10, 10}));
    QVERIFY(picture.isNull());

    // An empty stream list fails the device.
    Desktop none;
    none.install();
    PipewireScreenDev empty(never, always);
    QVERIFY(empty.pixmap().isNull());
    QVERIFY(!logged("Screams information is empty").isEmpty());
}

// Two recorder threads grab different rectangles while frames arrive; the
// device is then destroyed with frames still coming.
void TestPipewireCapture::concurrentGrabs()
{
    Desktop desktop;
    desktop.add({0, 0, 64, 32}, Qt::red);
    desktop.add({64, 0, 64, 32}, Qt::blue);
    desktop.install();
    auto device = std::make_unique<PipewireScreenDev>(30, never, always, nullptr);
    QPixmap first;
    QTRY_VERIFY(device->grabPixmap(first, {0, 0, 128, 32}) && !first.isNull());
    std::atomic<int> wrong {0};
    const auto recorder = [&](const QRect &a, const QRect &b) {
        for (int i = 0; i < 300; ++i) {
            QPixmap picture;
            const QRect rect = i % 2 ? a : b;
            if (!device->grabPixmap(picture, rect) || picture.size() != rect.size())
                ++wrong;
        }
    };
    std::thread one(recorder, QRect(0, 0, 100, 20), QRect(10, 10, 118, 22));
    std::thread two(recorder, QRect(60, 0, 10, 32), QRect(0, 0, 64, 32));
    one.join();
    two.join();
    QCOMPARE(wrong.load(), 0);
    device.reset();
    QVERIFY(!logged("PipewireScreenDev::~PipewireScreenDev()").isEmpty());
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPipewireCapture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipewirecapture.moc"
