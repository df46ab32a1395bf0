// A walk through the capture window as a person takes it, on the test
// display: a region dragged out, a rectangle drawn with the tool bar's
// tool, the picture saved with the bar's button and copied with Ctrl+C, a
// video region recorded from the bar's start button and stopped with STOP.
// Every step leaves a picture of the window (artefacts/tst_capturewalkx11).

#include "../widgets/manualclock.h"
#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"
#include "servicecall.h"
#include "testneeds.h"

#include "capture_frame/capturerunstate.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/screenbutton.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/startrecordbutton.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/cachestorage.h"
#include "entities/user.h"
#include "gallery/cachemanager.h"
#include "recording/nativescreenrecorder.h"

#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace PaintFixtures;

namespace {

const QString kTest = QStringLiteral("tst_capturewalkx11");
const QRect kRegion(QPoint(200, 150), QPoint(520, 390));
const QRect kVideo(300, 200, 401, 301);

CaptureFrame *newFrame()
{
    auto *frame = new CaptureFrame(Globals::instance().captureRunState());
    frame->desktopFreezer()->setX11Grab(
        [](const QRect &r) { return FrameFixture::patternPicture(r.size()); });
    return frame;
}

void keep(QWidget *frame, const QString &name)
{
    QVERIFY2(frame->grab().save(artefactPath(kTest, name)), qPrintable(name));
}

// The display's own pointer and keyboard, as a person uses them.
using ShownWindow::moveTo;
using ShownWindow::xdotool;

bool drag(const QPoint &from, const QPoint &to)
{
    return ShownWindow::xdotoolDrag(from, to);
}

QString click(QWidget *widget)
{
    return ShownWindow::xdotoolClick(widget);
}

#define CLICK(widget)                                                                              \
    do {                                                                                           \
        const QString missed = click(widget);                                                      \
        QVERIFY2(missed.isEmpty(), qPrintable(missed));                                            \
    } while (false)

} // namespace

class TestCaptureWalkX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb"), "the X11 display");
        useMetrics(15);
        registerFonts();
        CacheStorage::instance().initDb(QStringLiteral("walk@tavo.test"));
        Globals::instance().options()->currentUser().setId(5252);
        // No captions: they roll in with time and would differ between walks.
        Globals::hintsEnabled(0);
        QSettings store;
        store.beginGroup(QStringLiteral("ScreenshotMode"));
        store.setValue(QStringLiteral("clickDragNotificationCount"), 3);
        store.setValue(QStringLiteral("hoverPrevAreaNotificationCount"), 3);
        store.endGroup();
        Globals::instance().captureRunState()->setDeviceSource([] {
            return QPair<RecordsButtonMenu::Device, QList<RecordsButtonMenu::Device>> {{}, {}};
        });
        Settings *settings = Globals::instance().settings();
        settings->setAutoSelectPainterToolEnabled(false);
        settings->setShowLastSelectedArea(false);
        settings->setGalleryVisibleAfterScreenshot(1);
        settings->setRecordingControlsPosition(3);
        settings->setUseAudioDevice(false);
        settings->setSkipVideoTimer(0);
        settings->setRectangleColor(QColor(0xda, 0, 0));
        QVERIFY(m_folder.isValid());
        settings->setRecordingDir(m_folder.path());
        QVERIFY2(servicecall::open(m_service), qPrintable(m_service.errorString()));
    }

    void screenshot();
    void video();

private:
    // A screenshot window with kRegion dragged out through it (mode 4).
    CaptureFrame *openWithRegion(const QString &picture);

    FakeService m_service;
    QTemporaryDir m_folder;
};

CaptureFrame *TestCaptureWalkX11::openWithRegion(const QString &picture)
{
    QCursor::setPos(100, 100);
    CaptureFrame *frame = newFrame();
    frame->instantScreen();
    if (!QTest::qWaitForWindowExposed(frame))
        return frame;
    if (!picture.isEmpty())
        keep(frame, picture);
    // The caller checks the mode the drag leads to.
    if (drag(frame->mapToGlobal(kRegion.topLeft()), frame->mapToGlobal(kRegion.bottomRight())))
        (void)QTest::qWaitFor([frame] { return frame->mode() == CaptureFrame::Editing; }, 10000);
    return frame;
}

void TestCaptureWalkX11::screenshot()
{
    Globals::instance().cacheManager()->clear();
    CaptureFrame *frame = openWithRegion(QStringLiteral("01-open.png"));
    QPointer<CaptureFrame> guard(frame);
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    QCOMPARE(frame->selection(), kRegion);
    auto *bar = FrameFixture::part<ScreenshotsButtonMenu>(frame);
    QTRY_VERIFY(bar->isVisible());
    keep(frame, QStringLiteral("02-region.png"));

    // A rectangle drawn with the bar's tool.
    CLICK(bar->buttons().at(ScreenshotsButtonMenu::RectangleIndex));
    QTRY_COMPARE(frame->drawingMode(), Drawer::RectangleTool);
    QVERIFY(drag(frame->mapToGlobal(QPoint(260, 200)), frame->mapToGlobal(QPoint(400, 300))));
    QTRY_COMPARE(frame->paintedObjects().size(), 1);
    // The pointer off the rectangle, which then shows no hover mark.
    QVERIFY(xdotool(moveTo(frame->mapToGlobal(QPoint(230, 350)))));
    QTRY_VERIFY(!frame->hoveredObject());
    keep(frame, QStringLiteral("03-annotated.png"));

    // Saved with the bar's button: the window goes, the file comes.
    CLICK(bar->buttons().at(ScreenshotsButtonMenu::SaveIndex));
    QTRY_VERIFY(guard.isNull());
    QTRY_COMPARE(QDir(m_folder.path()).entryList({"*.png"}, QDir::Files).size(), 1);
    const QString saved
        = m_folder.path() + "/" + QDir(m_folder.path()).entryList({"*.png"}, QDir::Files).first();
    QImage file;
    QTRY_VERIFY(file.load(saved));
    QCOMPARE(file.size(), kRegion.size());
    QVERIFY(file.save(artefactPath(kTest, QStringLiteral("04-saved.png"))));
    // The rectangle's red on its edge, the desktop inside it and around.
    const QPoint at = kRegion.topLeft();
    QVERIFY(same(file.pixelColor(QPoint(330, 200) - at), QColor(0xda, 0, 0), 40));
    QCOMPARE(file.pixelColor(QPoint(330, 250) - at), FrameFixture::patternColour(330, 250));
    QCOMPARE(file.pixelColor(QPoint(450, 350) - at), FrameFixture::patternColour(450, 350));

    // Copied with Ctrl+C from a new window.
    frame = openWithRegion(QString());
    guard = frame;
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")}));
    QTRY_VERIFY(guard.isNull());
    const QImage copied = QApplication::clipboard()->image();
    QVERIFY(copied.save(artefactPath(kTest, QStringLiteral("05-copied.png"))));
    QCOMPARE(copied.size(), kRegion.size());
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             Globals::instance().cacheManager()->pixmap(0).toImage().convertToFormat(
                 QImage::Format_RGB32));
    QCOMPARE(copied.pixelColor(0, 0), FrameFixture::patternColour(kRegion.left(), kRegion.top()));
}

void TestCaptureWalkX11::video()
{
    Settings *settings = Globals::instance().settings();
    settings->setShowLastSelectedArea(true);
    Globals::instance().setLastSelectedArea(kVideo, true);
    QCursor::setPos(100, 100);
    // The countdown waits for the second click: its clock stands still.
    ManualClock clock;
    CaptureFrame *frame = newFrame();
    QPointer<CaptureFrame> guard(frame);
    const auto gone = qScopeGuard([&guard] { delete guard.data(); });
    frame->setAnimationClock(&clock);
    frame->setLastVideoArea(kVideo);
    frame->instantRecord();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QCOMPARE(frame->mode(), int(CaptureFrame::AreaChosen));
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QTRY_VERIFY(bar->isVisible());
    keep(frame, QStringLiteral("06-video-chosen.png"));

    // The start button counts down; a second click starts at once.
    QSignalSpy started(frame, &CaptureFrame::recordingStarted);
    QSignalSpy stopped(frame, &CaptureFrame::recordingStopped);
    CLICK(bar->startButton());
    QTRY_VERIFY(bar->startButton()->isCountingDown());
    // The overlay's flags make the window anew.
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    keep(frame, QStringLiteral("07-countdown.png"));
    CLICK(bar->startButton());
    QTRY_COMPARE(started.count(), 1);
    QTRY_COMPARE(frame->mode(), int(CaptureFrame::Recording));
    keep(frame, QStringLiteral("08-recording.png"));

    // Stopped with STOP once the recorder has a frame.
    QSignalSpy frames(frame->findChild<NativeScreenRecorder *>(),
                      &NativeScreenRecorder::newCapturedImage);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, 20000);
    CLICK(FrameFixture::part(frame, QStringLiteral("recordButton")));
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 20000);
    QTRY_VERIFY(guard.isNull()); // before the clock goes
    QCOMPARE(QDir(m_folder.path()).entryList({"*.mp4"}, QDir::Files).size(), 1);
}

QTEST_MAIN(TestCaptureWalkX11)
#include "tst_capturewalkx11.moc"
