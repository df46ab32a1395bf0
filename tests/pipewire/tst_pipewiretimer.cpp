// Timer screenshots of a Wayland session from end to end: the time manager
// takes them through tavo's binding and the built plug-in from a fake portal
// on a private bus, whose streams are test producers on the tests' PipeWire
// daemon, and the action queue hands them to the fake Tavo service.

#include "core/globals.h"
#include "core/options.h"
#include "fakeportal.h"
#include "platform/pipewire/waylandcapture.h"
#include "privatebus.h"
#include "queuefixture.h"
#include "testproducer.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <pipewire/pipewire.h>

#include <memory>

namespace {

// A clock that moves only when the test ticks.
class TickClock : public TimeManagerClock
{
public:
    QDateTime utc = QueueFixture::kBase;
    qint64 mono = 1000000;
    QDateTime utcNow() const override { return utc; }
    qint64 monotonicMs() const override { return mono; }
    qint64 boottimeMs() const override { return mono; }
};

std::unique_ptr<TestProducer> screen(const QSize &size, const QColor &colour)
{
    auto producer = std::make_unique<TestProducer>(SPA_VIDEO_FORMAT_BGRx, size);
    producer->setColours(colour, colour);
    return producer;
}

// Near enough after scaling and JPEG.
bool near(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) < 40 && qAbs(actual.green() - expected.green()) < 40
        && qAbs(actual.blue() - expected.blue()) < 40;
}

// Red on the left screen, blue on the right one, at height 240.
bool showsBothScreens(const QImage &image)
{
    return image.size() == QSize(480, 240) && near(image.pixelColor(20, 120), Qt::red)
        && near(image.pixelColor(300, 20), Qt::red) && near(image.pixelColor(340, 20), Qt::blue)
        && near(image.pixelColor(460, 180), Qt::blue);
}

} // namespace

class TestPipewireTimer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void timerScreenshots();

private:
    FakeService m_service;
    FakePortal m_portal;
};

void TestPipewireTimer::initTestCase()
{
    // QtDBus holds back the session bus's messages until the main thread's
    // event loop has run once, as it has in tavo before any screenshot.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QCoreApplication::processEvents();
    const QByteArray runtime = qgetenv("PIPEWIRE_RUNTIME_DIR");
    QVERIFY2(!runtime.isEmpty(), "the tests' PipeWire daemon is not running");
    m_portal.setPipeWireSocket(QString::fromLocal8Bit(runtime) + "/pipewire-0");
    QVERIFY(m_portal.start());

    QueueFixture::setUpProcess();
    QVERIFY2(QueueFixture::useNewSession(m_service), qPrintable(m_service.errorString()));
    Globals::instance().setWayland();
    WaylandCapture::setPluginPath(QStringLiteral(TAVO_BINARY_DIR "/lib/tavopipewire"));
    // The pointer and its trail far from the screens the portal shares.
    QCursor::setPos(1900, 1000);
}

void TestPipewireTimer::timerScreenshots()
{
    const auto left = screen({64, 48}, Qt::red);
    const auto right = screen({32, 48}, Qt::blue);
    FakePortal::Script script;
    script.startResults
        = FakePortal::startResults({FakePortalStream::monitor(left->nodeId(), {0, 0}, {64, 48}),
                                    FakePortalStream::monitor(right->nodeId(), {64, 0}, {32, 48})},
                                   QStringLiteral("granted-for-the-timer"));
    m_portal.setScript(script);
    Options *options = Globals::instance().options();
    options->setScreensInterval(60);
    options->setScreensQuality(240);

    auto clock = std::make_unique<TickClock>();
    TickClock *time = clock.get();
    TimeManager manager(nullptr, std::move(clock));
    Task task(7, 42, QStringLiteral("write tests"), nullptr);
    manager.setCurrentTask(&task);
    QSignalSpy shots(&manager, &TimeManager::screenshotGrabbed);
    QVERIFY(manager.startTimer(0, QueueFixture::kBase));
    for (int second = 0; second < 125 && shots.count() < 2; ++second) {
        time->utc = time->utc.addSecs(1);
        time->mono += 1000;
        manager.onEverySecond();
        // A screenshot is taken beside the tick; like the program's event
        // loop, let it arrive before the next second.
        QVERIFY(QTest::qWaitFor(
            [&] { return manager.findChildren<QFutureWatcherBase *>().isEmpty(); }, 20000));
    }
    QCOMPARE(shots.count(), 2);
    for (const QList<QVariant> &shot : shots)
        QVERIFY(showsBothScreens(shot.first().value<QPixmap>().toImage()));

    // The user is asked once: the second shot offers the token of the first.
    const auto select = m_portal.calls("SelectSources");
    QCOMPARE(select.size(), 2);
    QCOMPARE(select[0].options(1).value("restore_token").toString(), QString());
    QCOMPARE(select[1].options(1).value("restore_token").toString(),
             QString("granted-for-the-timer"));
    QTRY_COMPARE(m_portal.calls("Close").size(), 2);

    // Both reach the service under the timer, as JPEG files of the same
    // pictures.
    manager.stopTimer();
    const auto storedScreens = [this] {
        return m_service.data().value("stored").toObject().value("screens").toArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(storedScreens().size(), 2, 20000);
    for (const QJsonValue &screen : storedScreens()) {
        QByteArray jpeg;
        const QJsonArray parts = screen.toObject().value("parts").toArray();
        for (const QJsonValue &part : parts) {
            if (part.toObject().value("name").toString() == "file")
                jpeg = QByteArray::fromBase64(
                    part.toObject().value("bodyBase64").toString().toLatin1());
        }
        QVERIFY(showsBothScreens(QImage::fromData(jpeg, "JPEG")));
    }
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
    TestPipewireTimer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipewiretimer.moc"
