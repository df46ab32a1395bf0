// The screenshot tool end to end on the test display, driven by xdotool
// through the global hook: the hot key, a dragged region, an arrow, a text
// and a pixelated area with undo and redo, then save; again with copy, and
// again with share against the fake service. Then a recording: the video
// hot key, a dragged region, a microphone picked from the bar (listed when
// the capture begins), REC and STOP.

#include "../recording/fakemicrophones.h"
#include "../recording/mediatools.h"
#include "../recording/microphonefixture.h"
#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"
#include "servicecall.h"
#include "testneeds.h"

#include "capture_frame/capturerunstate.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/startrecordbutton.h"
#include "core/globalhotkey.h"
#include "entities/cachestorage.h"
#include "entities/user.h"
#include "gallery/cachemanager.h"
#include "gallery/linkpreview.h"
#include "pickers/droplist.h"
#include "recording/nativescreenrecorder.h"
#include "recording/screenshotencoder.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"
#include "widgets/fontello.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace PaintFixtures;
using namespace servicecall;

namespace {

const QString kXdotool = QStringLiteral("/usr/bin/xdotool");
constexpr int kWaitMs = 15000;
const QRect kRegion(QPoint(300, 200), QPoint(899, 649));

// Runs one xdotool command and lets the window take what it caused.
bool xdotool(const QString &commandLine)
{
    const bool ok = QProcess::execute(kXdotool, commandLine.split(QLatin1Char(' '))) == 0;
    QTest::qWait(60);
    return ok;
}

// A window of fine red and blue stripes under the region: pixelating it
// gives blocks of one mixed colour.
class Stripes : public QWidget
{
public:
    Stripes()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        for (int x = 0; x < width(); ++x)
            p.fillRect(x, 0, 1, height(), x % 2 ? QColor(0xe0, 0, 0) : QColor(0, 0, 0xe0));
    }
};

CaptureFrame *openByHotKey()
{
    CaptureFrame *frame = Globals::instance().captureFrame();
    if (!xdotool(QStringLiteral("key alt+1")))
        return nullptr;
    if (!QTest::qWaitFor([frame] { return frame->isVisible(); }, kWaitMs))
        return nullptr;
    QTest::qWait(300);
    return frame;
}

bool dragRegion(CaptureFrame *frame)
{
    const QPoint a = kRegion.topLeft();
    const QPoint b = kRegion.bottomRight();
    xdotool(QStringLiteral("mousemove %1 %2").arg(a.x()).arg(a.y()));
    xdotool(QStringLiteral("mousedown 1"));
    xdotool(QStringLiteral("mousemove %1 %2").arg(a.x() + 50).arg(a.y() + 40));
    xdotool(QStringLiteral("mousemove %1 %2").arg(b.x()).arg(b.y()));
    xdotool(QStringLiteral("mouseup 1"));
    return QTest::qWaitFor([frame] { return frame->mode() == CaptureFrame::Editing; }, kWaitMs);
}

void drag(const QPoint &from, const QPoint &to)
{
    xdotool(QStringLiteral("mousemove %1 %2").arg(from.x()).arg(from.y()));
    xdotool(QStringLiteral("mousedown 1"));
    xdotool(QStringLiteral("mousemove %1 %2")
                .arg((from.x() + to.x()) / 2)
                .arg((from.y() + to.y()) / 2));
    xdotool(QStringLiteral("mousemove %1 %2").arg(to.x()).arg(to.y()));
    xdotool(QStringLiteral("mouseup 1"));
}

void click(const QWidget *widget, const QPoint &local)
{
    const QPoint at = widget->mapToGlobal(local);
    xdotool(QStringLiteral("mousemove %1 %2 click 1").arg(at.x()).arg(at.y()));
}

void click(const QWidget *widget)
{
    click(widget, widget->rect().center());
}

bool waitForTool(CaptureFrame *frame, Drawer::DrawingMode tool)
{
    return QTest::qWaitFor([frame, tool] { return frame->drawingMode() == tool; }, kWaitMs);
}

} // namespace

class TestCaptureEndToEndX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveCopyShare();
    void recordWithMicrophone();

private:
    FakeService m_service;
    QTemporaryDir m_folder;
};

void TestCaptureEndToEndX11::initTestCase()
{
    TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb") && QFile::exists(kXdotool),
              "the test display and xdotool");
    useMetrics(15);
    registerFonts();
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    CacheStorage::instance().initDb(QStringLiteral("endtoend@tavo.test"));
    Globals::instance().options()->currentUser().setId(7171);
    Settings *settings = Globals::instance().settings();
    settings->setAutoSelectPainterToolEnabled(false);
    settings->setShowLastSelectedArea(false);
    settings->setGalleryVisibleAfterScreenshot(1);
    settings->setRecordingDir(m_folder.path());
    settings->setArrowColor(QColor(0x10, 0xe0, 0x30));
    settings->setTextColor(QColor(0xf0, 0xe0, 0x10));
    settings->captureFrameHotKey()->setShortcut(QStringLiteral("ALT+1"));
    settings->captureFrameHotKey()->setRegistered(true);
    settings->videoRecordHotKey()->setShortcut(QStringLiteral("ALT+2"));
    settings->videoRecordHotKey()->setRegistered(true);
    QSignalSpy started(UiohookWorker::instance(), &UiohookWorker::started);
    KeyMouseEventsTracker::instance()->start();
    QVERIFY(started.wait(kWaitMs));
    Globals::instance().setTracking(true);
}

void TestCaptureEndToEndX11::saveCopyShare()
{
    Stripes stripes;
    stripes.setGeometry(kRegion.adjusted(-20, -20, 20, 20));
    stripes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stripes));
    QTest::qWait(300);
    Globals::instance().wireCaptureFrame();

    // Save.
    CaptureFrame *frame = openByHotKey();
    QVERIFY(frame);
    QVERIFY(dragRegion(frame));
    QCOMPARE(frame->selection(), kRegion);
    QVERIFY(xdotool("key w"));
    QVERIFY(waitForTool(frame, Drawer::ArrowTool));
    drag(QPoint(350, 250), QPoint(600, 400));
    QTRY_COMPARE_WITH_TIMEOUT(frame->paintedObjects().size(), 1, kWaitMs);
    QVERIFY(xdotool("key a"));
    QVERIFY(waitForTool(frame, Drawer::TextTool));
    QVERIFY(xdotool("mousemove 650 300 click 1"));
    QTRY_COMPARE_WITH_TIMEOUT(frame->paintedObjects().size(), 2, kWaitMs);
    QVERIFY(xdotool("type --delay 50 HiHi"));
    QTest::qWait(500);
    QVERIFY(xdotool("key Escape"));
    QVERIFY(waitForTool(frame, Drawer::NoTool));
    QVERIFY(xdotool("key d"));
    QVERIFY(waitForTool(frame, Drawer::PixelatorTool));
    drag(QPoint(400, 480), QPoint(560, 600));
    QTRY_COMPARE_WITH_TIMEOUT(frame->paintedObjects().size(), 3, kWaitMs);
    QVERIFY(xdotool("key ctrl+z"));
    QTRY_COMPARE_WITH_TIMEOUT(frame->paintedObjects().size(), 2, kWaitMs);
    QVERIFY(xdotool("key ctrl+shift+z"));
    QTRY_COMPARE_WITH_TIMEOUT(frame->paintedObjects().size(), 3, kWaitMs);
    QPointer<CaptureFrame> guard(frame);
    QVERIFY(xdotool("key ctrl+s"));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_folder.path()).entryList({"*.png"}).size(), 1, kWaitMs);
    const QString saved = m_folder.filePath(QDir(m_folder.path()).entryList({"*.png"}).first());
    const QImage png(saved);
    QFile::copy(saved, artefactPath("tst_captureendtoendx11", "saved.png"));
    QCOMPARE(png.size(), kRegion.size());
    const QPoint origin = kRegion.topLeft();
    // The arrow in its colour along its line.
    QVERIFY(!inkBox(png.copy(QRect(QPoint(350, 250) - origin, QPoint(600, 400) - origin)),
                    [](const QColor &c) { return same(c, QColor(0x10, 0xe0, 0x30), 40); })
                 .isNull());
    // Text pixels right of the click.
    QVERIFY(
        !inkBox(png.copy(QRect(QPoint(640, 280) - origin, QSize(200, 80))), [](const QColor &c) {
             return same(c, QColor(0xf0, 0xe0, 0x10), 60);
         }).isNull());
    // A pixelated block of one colour where the stripes were.
    const QImage block = png.copy(QRect(QPoint(440, 520) - origin, QSize(6, 6)));
    int uniform = 0;
    for (int y = 0; y < block.height(); ++y)
        for (int x = 0; x < block.width(); ++x)
            uniform += same(block.pixelColor(x, y), block.pixelColor(0, 0), 8);
    QVERIFY2(uniform >= 30, "a block of one colour");
    QVERIFY(!same(block.pixelColor(0, 0), QColor(0xe0, 0, 0), 40));
    QVERIFY(!same(block.pixelColor(0, 0), QColor(0, 0, 0xe0), 40));

    // Copy.
    frame = openByHotKey();
    QVERIFY(frame);
    QVERIFY(dragRegion(frame));
    guard = frame;
    QVERIFY(xdotool("key ctrl+c"));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);
    QCOMPARE(QApplication::clipboard()->image().size(), kRegion.size());

    // Share.
    frame = openByHotKey();
    QVERIFY(frame);
    QVERIFY(dragRegion(frame));
    QVERIFY(xdotool("key c"));
    QTRY_COMPARE_WITH_TIMEOUT(FrameFixture::shownWindows<LinkPreview>().size(), 1, kWaitMs);
    LinkPreview *preview = FrameFixture::shownWindows<LinkPreview>().first();
    QCOMPARE(preview->link(), Globals::instance().cacheManager()->link());
    QVERIFY(preview->link().startsWith("https://"));
    preview->grab().save(artefactPath("tst_captureendtoendx11", "link.png"));
    int activations = 0;
    for (const QJsonValue &r : m_service.requests())
        activations += r.toObject().value("path").toString().endsWith("/draw-screens/activate");
    QCOMPARE(activations, 1);
    QTRY_VERIFY_WITH_TIMEOUT(storedUploads(m_service).size() >= 3, kWaitMs);
    preview->close();
}

void TestCaptureEndToEndX11::recordWithMicrophone()
{
    TAVO_NEED(!mediatools::ffprobePath().isEmpty(), "ffprobe");
    // One microphone in the bar's list; the encoder opens it as a 440 Hz tone.
    const QString microphone = QStringLiteral("Tone  Microphone");
    auto listings = std::make_shared<int>(0);
    Globals::instance().captureRunState()->setDeviceSource([microphone, listings] {
        ++*listings;
        const RecordsButtonMenu::Device tone {microphone, true};
        return QPair<RecordsButtonMenu::Device, QList<RecordsButtonMenu::Device>> {tone, {tone}};
    });
    auto microphones = std::make_shared<FakeMicrophones>();
    microphones->devices = QStringList {microphone};
    microphones->defaultDevice = microphone;
    Settings *settings = Globals::instance().settings();
    // The microphone of an earlier day, unplugged since.
    settings->setLastAudioDevice(QStringLiteral("unplugged"));
    settings->setUseAudioDevice(true);
    settings->setSkipVideoTimer(0);
    settings->setVideorecMaxFPS(30);
    settings->setRecordingControlsPosition(3);
    const QString folder = m_folder.filePath(QStringLiteral("videos"));
    settings->setRecordingDir(folder);
    Stripes stripes;
    stripes.setGeometry(QRect(250, 150, 500, 400));
    stripes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stripes));

    // A new capture window, as the hub makes after each use: building it
    // lists no microphone and leaves the stored choice alone.
    delete Globals::instance().captureFrame();
    CaptureFrame *frame = Globals::instance().captureFrame();
    QCOMPARE(*listings, 0);
    QVERIFY(settings->useAudioDevice());
    FrameFixture::part<NativeScreenRecorder>(frame)->encoder()->setMicrophoneBackend(microphones);
    QPointer<CaptureFrame> guard(frame);
    QSignalSpy stopped(frame, &CaptureFrame::recordingStopped);
    QVERIFY(xdotool(QStringLiteral("key alt+2")));
    QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible(), kWaitMs);
    QTest::qWait(300);
    // An odd region: it is recorded at the next even size.
    const QRect region(QPoint(300, 200), QPoint(700, 500));
    xdotool(QStringLiteral("mousemove %1 %2").arg(region.left()).arg(region.top()));
    xdotool(QStringLiteral("mousedown 1"));
    xdotool(QStringLiteral("mousemove %1 %2").arg(region.left() + 50).arg(region.top() + 40));
    xdotool(QStringLiteral("mousemove %1 %2").arg(region.right()).arg(region.bottom()));
    xdotool(QStringLiteral("mouseup 1"));
    QTRY_COMPARE_WITH_TIMEOUT(frame->mode(), int(CaptureFrame::AreaChosen), kWaitMs);
    QCOMPARE(frame->selection(), region);

    // The microphone from the bar's list.
    auto *bar = FrameFixture::part<RecordsButtonMenu>(frame);
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->microphoneButton()->isVisible(), kWaitMs);
    // Listed when the capture began: the unplugged microphone is not used.
    QVERIFY(*listings >= 1);
    QVERIFY(!settings->useAudioDevice());
    QCOMPARE(int(bar->microphoneButton()->glyph()), Fontello::MicrophoneOff & 0xffff);
    click(bar->microphoneButton());
    DropMic *list = bar->microphonePopup();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), kWaitMs);
    QCOMPARE(list->listView()->model()->rowCount(), 2);
    QCOMPARE(list->listView()->model()->index(1, 0).data().toString(), microphone.simplified());
    QTest::qWait(200);
    click(list->listView()->viewport(),
          list->listView()->visualRect(list->listView()->model()->index(1, 0)).center());
    QTRY_VERIFY_WITH_TIMEOUT(settings->useAudioDevice(), kWaitMs);
    QCOMPARE(settings->lastAudioDevice(), microphone);

    // REC, half a second of countdown, 3 s of recording, STOP.
    click(bar->startButton());
    QTRY_COMPARE_WITH_TIMEOUT(frame->mode(), int(CaptureFrame::Recording), kWaitMs);
    QElapsedTimer recording;
    recording.start();
    QTest::qWait(3000);
    click(FrameFixture::part(frame, QStringLiteral("recordButton")));
    // What the file must hold: the time from the recording mode to the click
    // (a busy machine stretches the wait).
    const double recorded = recording.elapsed() / 1000.0;
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 30000);
    QCOMPARE(microphones->opened(), QStringList {microphone});
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), kWaitMs);

    const QStringList files = QDir(folder).entryList({"*.mp4"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = folder + "/" + files.first();
    QFile::copy(file, artefactPath("tst_captureendtoendx11", "recording.mp4"));
    const QJsonObject probe = mediatools::probe(file);
    QStringList codecs;
    QJsonObject video;
    for (const QJsonValue &stream : probe.value("streams").toArray()) {
        codecs << stream.toObject().value("codec_name").toString();
        if (stream.toObject().value("codec_type").toString() == "video")
            video = stream.toObject();
    }
    codecs.sort();
    QCOMPARE(codecs, QStringList({"aac", "h264"}));
    QCOMPARE(video.value("width").toInt(), 402);
    QCOMPARE(video.value("height").toInt(), 302);
    const double seconds = probe.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(
        seconds > recorded - 0.6 && seconds < recorded + 1.0,
        qPrintable(QStringLiteral("%1 s in the file, %2 s recorded").arg(seconds).arg(recorded)));
    // The tone is on the sound track (a sine at half scale has an RMS near 0.35).
    const double level = microphonefixture::soundLevel(file);
    QVERIFY2(level > 0.2, qPrintable(QString::number(level)));
    // Every packet decodes to a frame; the first is a key frame and no second
    // (30 frames) goes by without one. The encoder may open a group early, at
    // what it takes for a change of scene: a slow capture makes such jumps.
    const QList<QJsonObject> packets = mediatools::packets(file, "v:0");
    QVERIFY(packets.size() > 30);
    QCOMPARE(mediatools::frameCount(file, "v:0"), packets.size());
    int lastKey = -1;
    for (int i = 0; i < packets.size(); ++i) {
        if (packets.at(i).value("flags").toString().contains('K'))
            lastKey = i;
        QVERIFY2(lastKey >= 0 && i - lastKey < 30,
                 qPrintable(QStringLiteral("packet %1, last key frame %2").arg(i).arg(lastKey)));
    }
    const QImage last = mediatools::videoFrames(file, 402, 302).value(60);
    QVERIFY(!last.isNull());
    last.save(artefactPath("tst_captureendtoendx11", "recording-frame.png"));
    Globals::instance().captureRunState()->setDeviceSource({});
}

QTEST_MAIN(TestCaptureEndToEndX11)
#include "tst_captureendtoendx11.moc"
