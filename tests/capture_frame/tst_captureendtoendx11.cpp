// The screenshot tool end to end on the test display, driven by xdotool
// through the global hook: the hot key, a dragged region, an arrow, a text
// and a pixelated area with undo and redo, then save; again with copy, and
// again with share against the fake service.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"
#include "servicecall.h"
#include "testneeds.h"

#include "capture_frame/linkpreview.h"
#include "core/globalhotkey.h"
#include "entities/cachestorage.h"
#include "entities/user.h"
#include "gallery/cachemanager.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QClipboard>
#include <QDir>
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
    xdotool(QStringLiteral("mousemove %1 %2").arg((from.x() + to.x()) / 2).arg((from.y() + to.y()) / 2));
    xdotool(QStringLiteral("mousemove %1 %2").arg(to.x()).arg(to.y()));
    xdotool(QStringLiteral("mouseup 1"));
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

private:
    FakeService m_service;
    QTemporaryDir m_folder;
};

void TestCaptureEndToEndX11::initTestCase()
{
    TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb")
                  && QFile::exists(kXdotool),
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
    QVERIFY(!inkBox(png.copy(QRect(QPoint(640, 280) - origin, QSize(200, 80))),
                    [](const QColor &c) { return same(c, QColor(0xf0, 0xe0, 0x10), 60); })
                 .isNull());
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

QTEST_MAIN(TestCaptureEndToEndX11)
#include "tst_captureendtoendx11.moc"
