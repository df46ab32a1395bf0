// The capture window offscreen: its mode machine driven by the slots and
// the global key names, and the frame it paints in each mode.

#include "../widgets/manualclock.h"
#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/desktopfreezer.h"
#include "capture_frame/recordsbuttonmenu.h"
#include "capture_frame/selectionlook.h"
#include "capture_frame/startrecordbutton.h"
#include "core/globals.h"
#include "core/settings.h"
#include "tracking/keymouseeventstracker.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace PaintFixtures;

namespace {

using FrameFixture::patternPicture;

// The capture window with the recording and the start button counted.
class Frame : public CaptureFrame
{
public:
    Frame()
        : CaptureFrame(Globals::instance().captureRunState())
    {
        desktopFreezer()->setX11Grab([](const QRect &r) { return patternPicture(r.size()); });
    }
    int records = 0;
    int startClicks = 0;
    void onRecord() override { ++records; }
    void clickRecordStart() override { ++startClicks; }
    void pretendDesktopChanged() { desktopFreezer()->noteDesktop(QRect(0, 0, 10, 10)); }
};

void hookKey(const QString &name)
{
    emit KeyMouseEventsTracker::instance()->keyPressed(name);
}

using Script = std::function<void(Frame &)>;

} // namespace

Q_DECLARE_METATYPE(Script)

class TestCaptureFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        useMetrics(15);
    }
    void init()
    {
        Globals &hub = Globals::instance();
        hub.setFrameSizeLocked(false);
        hub.setLastSelectedArea(QRect(), false);
        hub.setLastSelectedArea(QRect(), true);
        hub.settings()->setShowLastSelectedArea(true);
    }

    void modes_data();
    void modes();
    void framePaintedOnlyForScreenshotsAndRecording();
    void paintedModes();
    void crosshairInvertsThePicture();
    void pixelatorClickMakesOnePointArea();
    void hubKeepsOneWindow();
};

void TestCaptureFrame::modes_data()
{
    QTest::addColumn<Script>("script");
    const QRect area(100, 80, 200, 150);

    QTest::newRow("capture hot key while open does nothing") << Script([](Frame &f) {
        f.instantScreen();
        QVERIFY(f.isVisible());
        f.setMode(CaptureFrame::Editing);
        f.instantScreen();
        QCOMPARE(f.mode(), int(CaptureFrame::Editing));
        QCOMPARE(f.openedAs(), int(CaptureFrame::OpenedForScreenshot));
    });
    QTest::newRow("video hot key during a screenshot does nothing") << Script([](Frame &f) {
        f.instantScreen();
        f.instantRecord();
        QVERIFY(!f.isVideo());
        QCOMPARE(f.openedAs(), int(CaptureFrame::OpenedForScreenshot));
        QCOMPARE(f.startClicks + f.records, 0);
    });
    QTest::newRow("video hot key: region chosen clicks Start, recording stops")
        << Script([area](Frame &f) {
               Globals::instance().setLastSelectedArea(area, true);
               f.instantRecord();
               QVERIFY(f.isVideo());
               QCOMPARE(f.mode(), int(CaptureFrame::AreaChosen));
               QCOMPARE(f.selection(), area);
               f.instantRecord();
               QCOMPARE(f.startClicks, 1);
               QCOMPARE(f.records, 0);
               f.lockForRecording();
               f.instantRecord();
               QCOMPARE(f.records, 1);
               QCOMPARE(f.startClicks, 1);
           });
    QTest::newRow("Escape in mode 0 closes at once") << Script([](Frame &f) {
        f.instantScreen();
        hookKey(QStringLiteral("ESC"));
        QVERIFY(!f.isVisible());
        QCOMPARE(f.mode(), int(CaptureFrame::Closed));
        QCOMPARE(f.openedAs(), int(CaptureFrame::NotOpen));
    });
    QTest::newRow("Escape while editing: the tool, then two within 750 ms") << Script([](Frame &f) {
        f.instantScreen();
        f.setMode(CaptureFrame::Editing);
        f.setDrawingMode(Drawer::ArrowTool);
        hookKey(QStringLiteral("ESC"));
        QCOMPARE(f.drawingMode(), Drawer::NoTool);
        QVERIFY(f.isVisible());
        hookKey(QStringLiteral("ESC"));
        QVERIFY(f.isVisible());
        hookKey(QStringLiteral("ESC"));
        QVERIFY(!f.isVisible());
    });
    QTest::newRow("Escapes 750 ms apart do not close") << Script([](Frame &f) {
        f.instantScreen();
        f.setMode(CaptureFrame::Editing);
        hookKey(QStringLiteral("ESC"));
        QTest::qWait(CaptureFrame::kDoubleEscMs + 150);
        hookKey(QStringLiteral("ESC"));
        QVERIFY(f.isVisible());
        hookKey(QStringLiteral("ESC"));
        QVERIFY(!f.isVisible());
    });
    QTest::newRow("two Escapes stop a recording, one does not") << Script([area](Frame &f) {
        Globals::instance().setLastSelectedArea(area, true);
        f.instantRecord();
        f.lockForRecording();
        hookKey(QStringLiteral("ESC"));
        QCOMPARE(f.records, 0);
        hookKey(QStringLiteral("ESC"));
        QCOMPARE(f.records, 1);
    });
    QTest::newRow("ENTER accepts the offered area") << Script([area](Frame &f) {
        Globals::instance().setLastSelectedArea(area, false);
        f.instantScreen();
        QCOMPARE(f.selection(), area);
        hookKey(QStringLiteral("ENTER"));
        QCOMPARE(f.mode(), int(CaptureFrame::Editing));
    });
    QTest::newRow("ENTER refused after a desktop change") << Script([area](Frame &f) {
        Globals::instance().setLastSelectedArea(area, false);
        f.pretendDesktopChanged();
        f.instantScreen();
        QVERIFY(f.isGeometryChanged());
        QVERIFY(f.selection().isNull());
        hookKey(QStringLiteral("ENTER"));
        QCOMPARE(f.mode(), int(CaptureFrame::SelectArea));
    });
    QTest::newRow("a locked size survives a desktop change") << Script([area](Frame &f) {
        Globals &hub = Globals::instance();
        hub.setLastSelectedArea(area, false);
        hub.setFrameSizeLocked(true);
        hub.setLockedFrameSize(QSize(120, 90));
        f.pretendDesktopChanged();
        f.instantScreen();
        QCOMPARE(f.selection(), QRect(area.topLeft(), QSize(120, 90)));
        hookKey(QStringLiteral("ENTER"));
        QCOMPARE(f.mode(), int(CaptureFrame::SelectArea));
    });
    QTest::newRow("a video window closed without recording stays") << Script([area](Frame &f) {
        Globals::instance().setLastSelectedArea(area, true);
        f.instantRecord();
        QVERIFY(!f.testAttribute(Qt::WA_DeleteOnClose));
        auto *cancel = FrameFixture::part<QPushButton>(&f, QStringLiteral("cancelButton"));
        QVERIFY(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        QCOMPARE(Globals::instance().lastSelectedArea(true), area);
        QCOMPARE(f.captureKind(), int(CaptureFrame::ScreenshotKind));
    });
    QTest::newRow("the gesture opens a fresh screenshot") << Script([area](Frame &f) {
        f.setSelection(area);
        emit KeyMouseEventsTracker::instance()->gestureComplete();
        QVERIFY(f.isVisible());
        QCOMPARE(f.mode(), int(CaptureFrame::SelectArea));
        QVERIFY(f.selection().isNull());
        QVERIFY(f.testAttribute(Qt::WA_DeleteOnClose));
    });
    QTest::newRow("a close request from outside is refused") << Script([](Frame &f) {
        f.instantScreen();
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        f.closeAndReset();
        QVERIFY(!f.isVisible());
    });
}

void TestCaptureFrame::modes()
{
    QFETCH(Script, script);
    auto *frame = new Frame;
    QPointer<Frame> guard(frame);
    script(*frame);
    delete guard.data();
}

void TestCaptureFrame::framePaintedOnlyForScreenshotsAndRecording()
{
    Frame video;
    Globals::instance().setLastSelectedArea(QRect(50, 50, 100, 100), true);
    QSignalSpy painted(&video, &CaptureFrame::framePainted);
    video.instantRecord();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    video.repaint();
    QTest::qWait(50);
    QCOMPARE(painted.count(), 0);
    video.lockForRecording();
    video.repaint();
    QTRY_VERIFY(painted.count() >= 1);
    QCOMPARE(painted.last().first().toRect(), QRect(50, 50, 100, 100));

    Frame shot;
    QSignalSpy shotPainted(&shot, &CaptureFrame::framePainted);
    shot.instantScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&shot));
    shot.repaint();
    QTRY_VERIFY(shotPainted.count() >= 1);
    shot.closeAndReset();
}

void TestCaptureFrame::paintedModes()
{
    const QRect area(100, 80, 200, 150);
    const QPoint outside(40, 30);
    const QPoint inside(150, 120);
    const auto shadedBy = [](const QColor &c, int alpha) {
        return QColor(c.red() * (255 - alpha) / 255, c.green() * (255 - alpha) / 255,
                      c.blue() * (255 - alpha) / 255);
    };
    const QImage picture = patternPicture(QSize(800, 600)).toImage();

    Frame shot;
    Globals::instance().setLastSelectedArea(area, false);
    shot.instantScreen();
    QCOMPARE(shot.frozenScreen().size(), shot.size());

    QVERIFY(QTest::qWaitForWindowExposed(&shot));
    FrameFixture::movePointer(shot.windowHandle(), QPoint(600, 500));
    QImage frame = shot.imageDisplay();
    frame.save(artefactPath("tst_captureframe", "mode0-pointer-outside.png"));
    QVERIFY(same(frame.pixelColor(outside), shadedBy(picture.pixelColor(outside), 100), 2));
    QVERIFY(same(frame.pixelColor(inside), shadedBy(picture.pixelColor(inside), 100), 2));
    FrameFixture::movePointer(shot.windowHandle(), inside);
    frame = shot.imageDisplay();
    frame.save(artefactPath("tst_captureframe", "mode0-pointer-inside.png"));
    QVERIFY(same(frame.pixelColor(inside), shadedBy(picture.pixelColor(inside), 66), 2));
    // The outline: white just outside the region, black one further out.
    QVERIFY(same(frame.pixelColor(area.left() - 2, 150), Qt::white, 40));
    QVERIFY(same(frame.pixelColor(area.left() - 4, 150), Qt::black, 40));

    shot.setMode(CaptureFrame::Editing);
    frame = shot.imageDisplay();
    frame.save(artefactPath("tst_captureframe", "mode4-handles.png"));
    QVERIFY(same(frame.pixelColor(inside), picture.pixelColor(inside)));
    QVERIFY(same(frame.pixelColor(outside), shadedBy(picture.pixelColor(outside), 100), 2));
    // Handles: black squares of side M(9) centred on the outline's corners.
    const QRect o = area.adjusted(-2, -2, 2, 2);
    const int h = (px9 - 1) / 2;
    QVERIFY(same(frame.pixelColor(o.topLeft()), Qt::black, 10));
    QVERIFY(same(frame.pixelColor(o.bottomRight() + QPoint(h - 1, h - 1)), Qt::black, 30));
    QVERIFY(!same(frame.pixelColor(o.bottomRight() + QPoint(h + 2, h + 2)), Qt::black, 30));
    QVERIFY(same(frame.pixelColor(qRound((o.left() + o.right()) / 2.0), o.top()), Qt::black, 10));
    shot.setAttribute(Qt::WA_DeleteOnClose, false); // it lives on the stack
    shot.closeAndReset();

    ManualClock clock; // outlives the window, whose timers it keeps
    Frame video;
    Globals::instance().setLastSelectedArea(area, true);
    video.instantRecord();
    QCOMPARE(video.mode(), int(CaptureFrame::AreaChosen));
    frame = video.imageDisplay();
    frame.save(artefactPath("tst_captureframe", "mode2-video.png"));
    QCOMPARE(frame.pixelColor(outside), QColor(0, 0, 0, 100));
    QCOMPARE(frame.pixelColor(inside), QColor(0, 0, 0, 1));

    // The start button's countdown, on a clock that stands still.
    video.setAnimationClock(&clock);
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    const QString missed
        = FrameFixture::clickOn(FrameFixture::part<RecordsButtonMenu>(&video)->startButton());
    QVERIFY2(missed.isEmpty(), qPrintable(missed));
    QVERIFY(FrameFixture::part<RecordsButtonMenu>(&video)->startButton()->isCountingDown());
    frame = video.imageDisplay();
    // During the countdown the shade is gone; the frame lies under the handles.
    QCOMPARE(frame.pixelColor(outside).alpha(), 0);
    frame.save(artefactPath("tst_captureframe", "mode2-countdown.png"));

    video.lockForRecording();
    frame = video.imageDisplay();
    frame.save(artefactPath("tst_captureframe", "mode3-recording.png"));
    QCOMPARE(frame.pixelColor(outside).alpha(), 0);
    QCOMPARE(frame.pixelColor(inside).alpha(), 0);
    // The green frame, 3 pixels wide centred on the outline's edge: two
    // whole pixels and a half on either side.
    int coverage = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        const QColor c = frame.pixelColor(o.left() + dx, 150);
        if (c.alpha() > 0)
            QVERIFY2(same(QColor(c.red(), c.green(), c.blue()), QColor(0x1d, 0x9d, 0x22), 3),
                     qPrintable(c.name(QColor::HexArgb)));
        coverage += c.alpha();
    }
    QVERIFY2(qAbs(coverage - 3 * 255) <= 4, qPrintable(QString::number(coverage)));
    QCOMPARE(frame.pixelColor(o.left(), 150), QColor(0x1d, 0x9d, 0x22));
}

void TestCaptureFrame::crosshairInvertsThePicture()
{
    const QPixmap frozen = patternPicture(QSize(300, 200));
    const QImage picture = frozen.toImage();
    const QRect r(100, 50, 32, 32);
    const QImage cross = SelectionLook::invertedCrosshair(frozen, r, QPoint());
    cross.save(artefactPath("tst_captureframe", "crosshair.png"));
    int opaque = 0;
    for (int y = 0; y < cross.height(); ++y)
        for (int x = 0; x < cross.width(); ++x) {
            const QColor c = cross.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            ++opaque;
            QCOMPARE(c.alpha(), 255);
            const QColor under = picture.pixelColor(r.topLeft() + QPoint(x, y));
            QCOMPARE(c, QColor(255 - under.red(), 255 - under.green(), 255 - under.blue()));
        }
    // Two 3-pixel bars across the square, nothing in its corners.
    QVERIFY(opaque > 2 * 3 * 28 && opaque < 2 * 3 * 34);
    QCOMPARE(cross.pixelColor(16, 16).alpha(), 255);
    QCOMPARE(cross.pixelColor(2, 2).alpha(), 0);
}

void TestCaptureFrame::pixelatorClickMakesOnePointArea()
{
    Frame f;
    Globals::instance().setLastSelectedArea(QRect(100, 80, 200, 150), false);
    f.instantScreen();
    f.setMode(CaptureFrame::Editing);
    f.setDrawingMode(Drawer::PixelatorTool);
    QTest::mousePress(&f, Qt::LeftButton, {}, QPoint(150, 120));
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(150, 120));
    QCOMPARE(f.paintedObjects().size(), 1);
    QCOMPARE(f.paintedObjects().first()->type(), int(Drawer::PixelatorTool));
    QCOMPARE(f.paintedObjects().first()->boundingRect(), QRect(150, 120, 1, 1));
    f.closeAndReset();
}

void TestCaptureFrame::hubKeepsOneWindow()
{
    Globals &hub = Globals::instance();
    const auto windows = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->objectName() == QLatin1String("CaptureFrame") && !w->isVisible();
        return n;
    };
    hub.wireCaptureFrame();
    QPointer<CaptureFrame> first = hub.captureFrame();
    QVERIFY(first);
    QCOMPARE(windows(), 1);
    first->desktopFreezer()->setX11Grab([](const QRect &r) { return patternPicture(r.size()); });
    first->instantScreen();
    QVERIFY(first->isVisible());
    first->closeAndReset();
    QTRY_VERIFY(first.isNull());
    // The next window is there at once, hidden, and wired to the settings.
    QCOMPARE(windows(), 1);
    CaptureFrame *second = hub.captureFrame();
    QVERIFY(!second->isVisible());
    const QColor chosen(0x33, 0x99, 0x66);
    second->setDrawingMode(Drawer::RectangleTool);
    second->changeRectangleColor(chosen);
    QCOMPARE(hub.settings()->rectangleColor(), chosen);
    second->undoStack()->undo();
    QCOMPARE(hub.settings()->rectangleColor() == chosen, false);
}

QTEST_MAIN(TestCaptureFrame)
#include "tst_captureframe.moc"
