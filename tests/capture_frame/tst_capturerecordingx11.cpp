// Recording from the capture window on the test display: the click-through
// overlay, the STOP control, the typed-keys label, and real recordings of a
// region read back with ffprobe.

#include "../recording/mediatools.h"
#include "../widgets/manualclock.h"
#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "capture_frame/capturerunstate.h"
#include "capture_frame/typedkeyslabel.h"
#include "framefixture.h"
#include "logcapture.h"
#include "testneeds.h"

#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/startrecordbutton.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "core/globalhotkey.h"
#include "recording/libavsupport.h"
#include "recording/nativescreenrecorder.h"
#include "recording/screenshotencoder.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/infodialog.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavutil/error.h>
}

using namespace PaintFixtures;

namespace {

const QRect kRegion(300, 200, 401, 301);

// Counts the hide events of a widget.
class HideCounter : public QObject
{
public:
    int hides = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

// A plain window that counts the presses it gets, put under the region.
class PressTarget : public QWidget
{
public:
    int presses = 0;

    PressTarget()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x30, 0x90, 0x30));
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

bool xdotoolClick(const QPoint &global)
{
    const QStringList arguments {QStringLiteral("mousemove"), QString::number(global.x()),
                                 QString::number(global.y()), QStringLiteral("click"),
                                 QStringLiteral("1")};
    return QProcess::execute(QStringLiteral("/usr/bin/xdotool"), arguments) == 0;
}

QList<InfoDialog *> dialogs()
{
    return FrameFixture::shownWindows<InfoDialog>();
}

// A click on the STOP button of the shown window; false, with the reason,
// when it could not be clicked.
bool stopClicked(CaptureFrame *frame)
{
    const QString missed
        = FrameFixture::clickOn(FrameFixture::part(frame, QStringLiteral("recordButton")));
    if (!missed.isEmpty())
        qWarning("%s", qPrintable(missed));
    return missed.isEmpty();
}

} // namespace

class TestCaptureRecordingX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb"), "the X11 display");
        useMetrics(15);
        registerFonts();
        Globals::instance().captureRunState()->setDeviceSource([] {
            return QPair<RecordsButtonMenu::Device, QList<RecordsButtonMenu::Device>> {{}, {}};
        });
        Settings *settings = Globals::instance().settings();
        settings->setUseAudioDevice(false);
        settings->setRecordingControlsPosition(3);
        settings->setSkipVideoTimer(0);
    }
    void init()
    {
        QVERIFY(m_folder.isValid());
        Globals::instance().settings()->setRecordingDir(m_folder.path() + "/videos");
    }
    void cleanup()
    {
        for (InfoDialog *dialog : dialogs())
            delete dialog;
    }

    void overlay();
    void clicksReachTheWindowBelow_data();
    void clicksReachTheWindowBelow();
    void stopControl();
    void typedKeys_data();
    void typedKeys();
    void waylandClickReshows();
    void recordsEvenSizesAndCounts();
    void oddRegionAtTheDisplayEdge();
    void startErrors_data();
    void startErrors();
    void galleryAfterRecording_data();
    void galleryAfterRecording();
    void interruptionOutsideRecordingOnlyLogs();
    void encoderErrorShowsADialog();
    void barInsideTheRegionHidesWhileRecording();

private:
    // REC clicked on the shown window and its countdown run out; false,
    // with the reason, when it could not be clicked.
    bool recClicked(CaptureFrame *frame);

    QTemporaryDir m_folder;
    // The countdowns of REC, moved on by recClicked only.
    ManualClock m_countdown;
};

bool TestCaptureRecordingX11::recClicked(CaptureFrame *frame)
{
    if (!QTest::qWaitForWindowExposed(frame))
        return false;
    frame->setAnimationClock(&m_countdown);
    StartRecordButton *rec = FrameFixture::part<RecordsButtonMenu>(frame)->startButton();
    const QString missed = FrameFixture::clickOn(rec);
    if (!missed.isEmpty()) {
        qWarning("%s", qPrintable(missed));
        return false;
    }
    if (!rec->isCountingDown()) {
        qWarning("REC started no countdown");
        return false;
    }
    m_countdown.advance(500);
    return true;
}

void TestCaptureRecordingX11::overlay()
{
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QCOMPARE(frame->mode(), int(CaptureFrame::AreaChosen));
    QVERIFY(FrameFixture::part<RecordsButtonMenu>(frame)->isVisibleTo(frame));
    frame->lockForRecording();
    QCOMPARE(frame->mode(), int(CaptureFrame::Recording));
    for (QShortcut *shortcut : frame->findChildren<QShortcut *>())
        QVERIFY(!shortcut->isEnabled());
    QVERIFY(QWidget::keyboardGrabber() != frame);
    const Qt::WindowFlags flags = frame->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::X11BypassWindowManagerHint));
    // The pointer goes through the region; the frame and STOP take it.
    const QRegion mask = frame->mask();
    QVERIFY(!mask.contains(kRegion.center()));
    QVERIFY(mask.contains(kRegion.topLeft() - QPoint(2, 2)));
    QVERIFY(mask.contains(
        FrameFixture::part(frame, QStringLiteral("controlsWidget"))->geometry().center()));
    QVERIFY(FrameFixture::part<VideoRecIndicatorLabel>(frame)->isBlinking());
    frame->grab().save(artefactPath("tst_capturerecordingx11", "overlay.png"));
    frame->closeAndReset();
    delete frame;
}

void TestCaptureRecordingX11::clicksReachTheWindowBelow_data()
{
    QTest::addColumn<bool>("barClose");
    QTest::newRow("STOP") << false;
    QTest::newRow("close button of the bar") << true;
}

void TestCaptureRecordingX11::clicksReachTheWindowBelow()
{
    QFETCH(bool, barClose);
    TAVO_NEED(QFile::exists(QStringLiteral("/usr/bin/xdotool")), "xdotool");
    PressTarget below;
    below.setGeometry(kRegion.adjusted(20, 20, -20, -20));
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    QPointer<CaptureFrame> guard(frame);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->lockForRecording();
    // The tool bar shows its recording face, as after a real start.
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar);
    emit bar->changeButtons(false);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(200);

    // The pointer goes through the recorded region to the window below.
    QVERIFY(
        xdotoolClick(frame->mapToGlobal(below.geometry().center() - frame->geometry().topLeft())));
    QTRY_COMPARE(below.presses, 1);
    QCOMPARE(frame->mode(), int(CaptureFrame::Recording));

    // The controls over the overlay still take the click and stop.
    QWidget *target = barClose ? static_cast<QWidget *>(bar->closeButton())
                               : FrameFixture::part(frame, QStringLiteral("recordButton"));
    QVERIFY(target->isVisible());
    const QPoint centre = target->mapToGlobal(target->rect().center());
    frame->grab().save(
        artefactPath("tst_capturerecordingx11", barClose ? "click-bar.png" : "click-stop.png"));
    QVERIFY(xdotoolClick(centre));
    QTRY_COMPARE(frame->mode(), int(CaptureFrame::Closed));
    QCOMPARE(below.presses, 1);
    delete guard.data();
}

void TestCaptureRecordingX11::stopControl()
{
    ManualClock clock;
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    frame->setAnimationClock(&clock);
    frame->lockForRecording();
    QWidget *stop = FrameFixture::part(frame, QStringLiteral("recordButton"));
    QVERIFY(stop->styleSheet().contains(QLatin1String("rgba(0,0,0,0.7)")));
    clock.advance(4999);
    QVERIFY(stop->styleSheet().contains(QLatin1String("rgba(0,0,0,0.7)")));
    clock.advance(1);
    QVERIFY(stop->styleSheet().contains(QLatin1String("rgba(0,0,0,0.3)")));
    // A right press does not stop, a left one does.
    QTest::mousePress(stop, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(frame->mode(), int(CaptureFrame::Recording));
    QTest::mousePress(stop, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(frame->mode(), int(CaptureFrame::Closed));
    delete frame;
}

void TestCaptureRecordingX11::typedKeys_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<bool>("shown");
    QTest::newRow("recording") << true << true << true;
    QTest::newRow("the setting off") << true << false << false;
    QTest::newRow("not recording") << false << true << false;
}

void TestCaptureRecordingX11::typedKeys()
{
    QFETCH(bool, recording);
    QFETCH(bool, setting);
    QFETCH(bool, shown);
    Globals::instance().settings()->setShowWhatItypeOnVideo(setting);
    ManualClock clock;
    LogCapture log;
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    frame->setAnimationClock(&clock);
    if (recording)
        frame->lockForRecording();
    emit KeyMouseEventsTracker::instance()->keyPressed(QStringLiteral("CTRL+K"));
    QLabel *label = FrameFixture::part<TypedKeysLabel>(frame)->label();
    QCOMPARE(label->isVisible(), shown);
    if (shown) {
        const QRect g = label->geometry();
        const QPoint bottom = frame->mapToGlobal(QPoint(kRegion.center().x(), kRegion.bottom()));
        QVERIFY(qAbs(g.center().x() - bottom.x()) <= 1);
        QCOMPARE(g.bottom(), bottom.y());
        label->grab().save(artefactPath("tst_capturerecordingx11", "typed-keys.png"));
        clock.advance(1500);
        emit KeyMouseEventsTracker::instance()->keyPressed(QStringLiteral("A"));
        clock.advance(1999);
        QVERIFY(label->isVisible()); // 2 s after the last key
        clock.advance(1);
        QVERIFY(!label->isVisible());
    }
    // What was typed is never logged.
    QVERIFY(!log.contains(QStringLiteral("CTRL+K")));
    Globals::instance().settings()->setShowWhatItypeOnVideo(true);
    frame->closeAndReset();
    delete frame;
}

void TestCaptureRecordingX11::waylandClickReshows()
{
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    frame->setWaylandSession(true);
    frame->lockForRecording();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    HideCounter counter;
    frame->installEventFilter(&counter);
    // Inside the region: hidden and shown again at once.
    QCursor::setPos(frame->mapToGlobal(kRegion.center()));
    QTRY_COMPARE(QCursor::pos(), frame->mapToGlobal(kRegion.center()));
    emit Globals::instance().mousePressed();
    QCOMPARE(counter.hides, 1);
    QVERIFY(frame->isVisible());
    // On the left edge handle: nothing.
    const QPoint edge = frame->mapToGlobal(QPoint(kRegion.left() - 2, kRegion.center().y()));
    QCursor::setPos(edge);
    QTRY_COMPARE(QCursor::pos(), edge);
    emit Globals::instance().mousePressed();
    QCOMPARE(counter.hides, 1);
    frame->removeEventFilter(&counter);
    frame->closeAndReset();
    delete frame;
}

void TestCaptureRecordingX11::recordsEvenSizesAndCounts()
{
    TAVO_NEED(!mediatools::ffprobePath().isEmpty(), "ffprobe");
    const QString folder = Globals::instance().settings()->recordingDir();
    QDir().mkpath(folder);
    QFile png(folder + "/" + QDateTime::currentDateTime().toString("'Tavo_'ddMM'_'HHmm'.png'"));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.close();
    QStringList files;
    // Each finished recording says where it went (the main window shows it).
    QSignalSpy notices(&Globals::instance(), &Globals::noticeRequested);
    for (int i = 0; i < 2; ++i) {
        CaptureFrame *frame = FrameFixture::openVideo(QRect(300, 200, 101, 75));
        QPointer<CaptureFrame> guard(frame);
        QSignalSpy started(frame, &CaptureFrame::recordingStarted);
        QSignalSpy stopped(frame, &CaptureFrame::recordingStopped);
        QVERIFY(recClicked(frame));
        QCOMPARE(started.count(), 1);
        QTRY_COMPARE(frame->mode(), int(CaptureFrame::Recording));
        QCOMPARE(frame->selection().size(), QSize(102, 76));
        QTest::qWait(1200);
        QVERIFY(stopClicked(frame));
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 20000);
        QTRY_VERIFY(guard.isNull());
    }
    files = QDir(folder).entryList({"*.mp4"}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QCOMPARE(notices.count(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(notices.at(i).at(0).toString(), QStringLiteral("Recording saved"));
        QVERIFY(files.contains(QFileInfo(notices.at(i).at(1).toString()).fileName()));
        QCOMPARE(QFileInfo(notices.at(i).at(1).toString()).absolutePath(),
                 QFileInfo(folder).absoluteFilePath());
    }
    if (files.first().left(14) == files.last().left(14))
        QCOMPARE(files.last(), files.first().left(14) + "_2.mp4");
    for (const QString &name : files) {
        const QJsonObject probe = mediatools::probe(folder + "/" + name);
        const QJsonObject video = probe.value("streams").toArray().first().toObject();
        QCOMPARE(video.value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(video.value("width").toInt(), 102);
        QCOMPARE(video.value("height").toInt(), 76);
    }
    QFile::copy(folder + "/" + files.first(),
                artefactPath("tst_capturerecordingx11", "recording.mp4"));
}

// An odd-sized region on the display's last column and row is made even
// inside the display, so x11grab of the region alone accepts it.
void TestCaptureRecordingX11::oddRegionAtTheDisplayEdge()
{
    TAVO_NEED(!mediatools::ffprobePath().isEmpty(), "ffprobe");
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    const QRect region(display.right() - 100, display.bottom() - 74, 101, 75);
    const QString folder = m_folder.path() + "/edge";
    Globals::instance().settings()->setRecordingDir(folder);
    Globals::instance().settings()->setScreenCaptureMethod(1);
    Globals::instance().setAllowMovingVideorecFrame(false);
    CaptureFrame *frame = FrameFixture::openVideo(region);
    QPointer<CaptureFrame> guard(frame);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    frame->setSelection(region);
    QSignalSpy started(frame, &CaptureFrame::recordingStarted);
    QSignalSpy stopped(frame, &CaptureFrame::recordingStopped);
    QVERIFY(recClicked(frame));
    Globals::instance().settings()->setScreenCaptureMethod(0);
    Globals::instance().setAllowMovingVideorecFrame(true);
    QVERIFY(dialogs().isEmpty());
    QCOMPARE(started.count(), 1);
    QCOMPARE(frame->selection(), QRect(region.topLeft(), QSize(100, 74)));
    QTRY_COMPARE(frame->mode(), int(CaptureFrame::Recording));
    QTest::qWait(800);
    QVERIFY(stopClicked(frame));
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 20000);
    QTRY_VERIFY(guard.isNull());
    const QStringList files = QDir(folder).entryList({"*.mp4"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QJsonObject probe = mediatools::probe(folder + "/" + files.first());
    const QJsonObject video = probe.value("streams").toArray().first().toObject();
    QCOMPARE(video.value("width").toInt(), 100);
    QCOMPARE(video.value("height").toInt(), 74);
}

void TestCaptureRecordingX11::startErrors_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "Output directory doesn't exist and it cannot be created.";
    // The recorder itself refuses: its encoder is taken.
    QTest::newRow("encoder busy") << "busy" << avErrorText(AVERROR(EBUSY));
    // x11grab refuses an area off the display and writes no code.
    QTest::newRow("screen refused") << "screen"
                                    << "the screen could not be captured";
}

void TestCaptureRecordingX11::startErrors()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    const QString folder
        = cause == "folder" ? m_folder.path() + "/missing/videos" : m_folder.path() + "/refused";
    Globals::instance().settings()->setRecordingDir(folder);
    const QRect region = cause == "screen" ? QRect(1700, 900, 401, 301) : kRegion;
    // x11grab of the region itself (not of the whole desktop).
    Globals::instance().settings()->setScreenCaptureMethod(cause == "screen" ? 1 : 0);
    Globals::instance().setAllowMovingVideorecFrame(cause != "screen");
    for (int i = 0; i < 2; ++i) {
        LogCapture log;
        CaptureFrame *frame = FrameFixture::openVideo(region);
        QPointer<CaptureFrame> guard(frame);
        ScreenshotEncoder *encoder = FrameFixture::part<NativeScreenRecorder>(frame)->encoder();
        QSignalSpy encoderFinished(encoder, &ScreenshotEncoder::finished);
        if (cause == "busy") {
            int code = 0;
            QVERIFY(
                encoder->start(QSize(64, 64), m_folder.filePath("taken.mp4"), 30, &code, false));
        }
        if (cause == "screen")
            frame->setSelection(region); // reaches past the display's right edge
        QSignalSpy started(frame, &CaptureFrame::recordingStarted);
        QVERIFY(recClicked(frame));
        QCOMPARE(started.count(), 0);
        QCOMPARE(frame->mode(), int(CaptureFrame::Closed));
        QCOMPARE(dialogs().size(), 1); // the second error is only logged
        const QString text = dialogs().first()->text();
        QVERIFY2(text.startsWith("Error recording video to " + folder + "/Tavo_"),
                 qPrintable(text));
        QVERIFY2(text.endsWith(".mp4.\n\n" + reason), qPrintable(text));
        QVERIFY(log.contains("Error recording video to"));
        // Nothing is left behind in the folder for a refused start.
        QVERIFY(QDir(folder).entryList({"*.mp4"}, QDir::Files).isEmpty());
        if (cause == "busy") {
            encoder->stop();
            // The encoder may report its end from stop() itself or later from its thread.
            QTRY_VERIFY_WITH_TIMEOUT(!encoderFinished.isEmpty(), 10000);
        }
        delete guard.data();
    }
    Globals::instance().settings()->setScreenCaptureMethod(0);
    Globals::instance().setAllowMovingVideorecFrame(true);
}

void TestCaptureRecordingX11::galleryAfterRecording_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<bool>("opens");
    QTest::newRow("never") << 1 << false;
    QTest::newRow("always") << 2 << true;
    QTest::newRow("after screenshot") << 3 << false;
    QTest::newRow("after video") << 4 << true;
}

void TestCaptureRecordingX11::galleryAfterRecording()
{
    QFETCH(int, setting);
    QFETCH(bool, opens);
    Globals::instance().settings()->setGalleryVisibleAfterScreenshot(setting);
    QSignalSpy gallery(Globals::instance().settings()->screenshotsManagerHotKey(),
                       &GlobalHotKey::activated);
    QSignalSpy update(&Globals::instance(), &Globals::screenGalleryUpdate);
    // The hub keeps one window and makes the next one when it goes.
    CaptureFrame *frame = Globals::instance().captureFrame();
    FrameFixture::freezeAs(frame, Qt::black);
    frame->setLastVideoArea(kRegion);
    Globals::instance().setLastSelectedArea(kRegion, true);
    Globals::instance().settings()->setShowLastSelectedArea(true);
    frame->instantRecord();
    QPointer<CaptureFrame> guard(frame);
    QVERIFY(recClicked(frame));
    QTRY_COMPARE(frame->mode(), int(CaptureFrame::Recording));
    QTest::qWait(500);
    QVERIFY(stopClicked(frame));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
    QCOMPARE(gallery.count(), opens ? 1 : 0);
    QCOMPARE(update.count(), opens ? 0 : 1);
    if (!opens)
        QCOMPARE(update.first().first().toBool(), false);
    CaptureFrame *next = Globals::instance().captureFrame();
    QVERIFY(next && next != frame);
    QVERIFY(next->isHidden());
}

void TestCaptureRecordingX11::interruptionOutsideRecordingOnlyLogs()
{
    LogCapture log;
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    emit FrameFixture::part<NativeScreenRecorder>(frame)->recordingInterrupted();
    QVERIFY(log.contains("ScreenshotEncoder::recordingInterrupted"));
    QCOMPARE(frame->mode(), int(CaptureFrame::AreaChosen));
    QVERIFY(frame->isVisible());
    frame->closeAndReset();
    delete frame;
}

// An error the encoder reports (a microphone gone, for one) reaches the user
// as a dialog of the capture window's.
void TestCaptureRecordingX11::encoderErrorShowsADialog()
{
    CaptureFrame *frame = FrameFixture::openVideo(kRegion);
    frame->lockForRecording();
    QVERIFY(dialogs().isEmpty());
    emit FrameFixture::part<NativeScreenRecorder>(frame)->encoder()->error(
        QStringLiteral("The microphone stopped."));
    QTRY_COMPARE(dialogs().size(), 1);
    QCOMPARE(dialogs().first()->text(), QStringLiteral("The microphone stopped."));
    frame->closeAndReset();
    delete frame;
}

void TestCaptureRecordingX11::barInsideTheRegionHidesWhileRecording()
{
    // A region down to the screen's bottom: no room below, the bar goes
    // inside along its bottom edge, and is hidden once recording.
    const QRect low(QPoint(300, 700), QPoint(900, 1060));
    CaptureFrame *frame = FrameFixture::openVideo(low);
    frame->grab(); // painting places the bars
    QWidget *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar->isVisibleTo(frame));
    QVERIFY(low.contains(bar->geometry()));
    QCOMPARE(bar->geometry().bottom(), low.bottom() - px1); // the area is lifted by M(1)
    frame->lockForRecording();
    QVERIFY(!bar->isVisibleTo(frame));
    // Below a region with room the bar shows while recording too.
    frame->closeAndReset();
    delete frame;
    frame = FrameFixture::openVideo(kRegion);
    frame->grab();
    frame->lockForRecording();
    QVERIFY(FrameFixture::part<RecordsButtonMenu>(frame)->isVisibleTo(frame));
    QCOMPARE(FrameFixture::part<RecordsButtonMenu>(frame)->y(), kRegion.bottom() + px10);
    frame->closeAndReset();
    delete frame;
}

QTEST_MAIN(TestCaptureRecordingX11)
#include "tst_capturerecordingx11.moc"
