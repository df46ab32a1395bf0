// "quit" or "uninstall" from another instance while the capture window
// records with a microphone: the event loop ends only once the recording has
// ended the way its bar's stop ends it, the file is whole, and the window and
// its recorder go before the application object.
#include "../capture_frame/framefixture.h"
#include "../recording/fakemicrophones.h"
#include "../recording/mediatools.h"
#include "../widgets/manualclock.h"
#include "testneeds.h"

#include "capture_frame/capturerunstate.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/startrecordbutton.h"
#include "core/globals.h"
#include "core/settings.h"
#include "mainwindow/mainwindow.h"
#include "recording/nativescreenrecorder.h"
#include "recording/screenshotencoder.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/uimetrics.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestQuitWhileRecording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messageEndsTheRecordingFirst_data();
    void messageEndsTheRecordingFirst();

private:
    QTemporaryDir m_folder;
    ManualClock m_countdown;
};

void TestQuitWhileRecording::initTestCase()
{
    TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb"), "the X11 display");
    TAVO_NEED(!mediatools::ffprobePath().isEmpty(), "ffprobe");
    TAVO_NEED(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000),
              "a tray host on the display");
    QVERIFY(m_folder.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    buildUiMetrics(100);
    Globals::instance().captureRunState()->setDeviceSource([] {
        const RecordsButtonMenu::Device mic {QStringLiteral("mic"), true};
        return QPair<RecordsButtonMenu::Device, QList<RecordsButtonMenu::Device>> {mic, {mic}};
    });
    Settings *settings = Globals::instance().settings();
    settings->setLastAudioDevice(QStringLiteral("mic"));
    settings->setUseAudioDevice(true);
    settings->setRecordingControlsPosition(3);
    settings->setSkipVideoTimer(0);
    settings->setGalleryVisibleAfterScreenshot(1);
}

void TestQuitWhileRecording::messageEndsTheRecordingFirst_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("quit") << QByteArray("quit");
    QTest::newRow("uninstall") << QByteArray("uninstall");
}

void TestQuitWhileRecording::messageEndsTheRecordingFirst()
{
    QFETCH(QByteArray, message);
    const QString folder = m_folder.filePath(QString::fromLatin1(message));
    Globals &hub = Globals::instance();
    hub.settings()->setRecordingDir(folder);
    auto window = std::make_unique<MainWindow>();
    window->show();
    // Once the window has painted it sets the capture window up (region,
    // tool styles): that is over before a recording starts.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->findChild<AfterFirstPaint *>());

    // The hub's capture window records a region with the tone microphone.
    CaptureFrame *frame = hub.captureFrame();
    QPointer<CaptureFrame> guard(frame);
    auto *recorder = FrameFixture::part<NativeScreenRecorder>(frame);
    auto microphones = std::make_shared<FakeMicrophones>();
    microphones->devices = QStringList {QStringLiteral("mic")};
    microphones->defaultDevice = QStringLiteral("mic");
    recorder->encoder()->setMicrophoneBackend(microphones);
    FrameFixture::freezeAs(frame, Qt::darkCyan);
    hub.settings()->setShowLastSelectedArea(true);
    hub.setLastSelectedArea(QRect(200, 150, 160, 120), true);
    frame->setLastVideoArea(QRect(200, 150, 160, 120));
    frame->instantRecord();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->setAnimationClock(&m_countdown);
    StartRecordButton *rec = FrameFixture::part<RecordsButtonMenu>(frame)->startButton();
    const QString missed = FrameFixture::clickOn(rec);
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    m_countdown.advance(500);
    QTRY_COMPARE(frame->mode(), int(CaptureFrame::Recording));
    QSignalSpy stopped(&hub, &Globals::recordingStopped);
    // Sound and pictures go into the file for a while.
    int frames = 0;
    connect(recorder, &NativeScreenRecorder::newCapturedImage, this, [&frames] { ++frames; });
    const int reads = microphones->reads->load();
    QTRY_VERIFY_WITH_TIMEOUT(frames >= 10 && microphones->reads->load() > reads + 5, 20000);

    // The message comes in the running event loop, as from another instance.
    QTimer::singleShot(0, window.get(),
                       [&window, message] { window->onInstanceMessage(0, message); });
    bool gaveUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&gaveUp] {
        gaveUp = true;
        QCoreApplication::quit();
    });
    watchdog.start(60000);
    QApplication::exec();
    QVERIFY2(!gaveUp, "the event loop did not end");
    // The loop ended after the recording did.
    QCOMPARE(stopped.count(), 1);

    // What start-up does after the loop: the window goes, then the capture
    // windows, with their recorders' threads, before the application object.
    QVERIFY(guard.isNull()); // the recording window went with its recording
    window.reset();
    QPointer<CaptureFrame> next(hub.captureFrame());
    hub.endCaptureFrames();
    QVERIFY(next.isNull());
    hub.setUninstalling(false);

    const QStringList files = QDir(folder).entryList({"*.mp4"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QJsonObject probe = mediatools::probe(folder + "/" + files.first());
    QStringList codecs;
    for (const QJsonValue &stream : probe.value("streams").toArray())
        codecs << stream.toObject().value("codec_name").toString();
    codecs.sort();
    QCOMPARE(codecs, QStringList({"aac", "h264"}));
    QVERIFY(probe.value("format").toObject().value("duration").toString().toDouble() > 0.1);
}

QTEST_MAIN(TestQuitWhileRecording)
#include "tst_quitwhilerecording.moc"
