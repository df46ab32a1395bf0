// Reopening a cached screenshot in the capture window, on the 1920 x 1080
// screen of the test display: centred on the screen, what enters the cache
// first and an empty undo history afterwards.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"
#include "testneeds.h"

#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "capture_frame/screenshotsview.h"
#include "gallery/cachemanager.h"

#include <QScreen>
#include <QtTest>

using namespace PaintFixtures;

class TestCaptureRestoreX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::screens().size() == 1
                      && QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1920, 1080),
                  "the 1920 x 1080 display of scripts/test");
        useMetrics(15);
        registerFonts();
        Globals::instance().settings()->setAutoSelectPainterToolEnabled(false);
    }
    void init() { Globals::instance().cacheManager()->clear(); }

    void restores_data();
    void restores();
    void indexBeyondTheCache();
};

void TestCaptureRestoreX11::restores_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("selection");
    QTest::newRow("while choosing")
        << false << QSize(801, 600) << QRect(QPoint(559, 240), QPoint(1359, 839));
    QTest::newRow("while editing")
        << true << QSize(801, 600) << QRect(QPoint(559, 240), QPoint(1359, 839));
    QTest::newRow("as large as the screen")
        << false << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
}

void TestCaptureRestoreX11::restores()
{
    QFETCH(bool, editing);
    QFETCH(QSize, picture);
    QFETCH(QRect, selection);
    CacheManager *cache = Globals::instance().cacheManager();
    QPixmap restored(picture);
    restored.fill(QColor(0xc0, 0x40, 0x40));
    cache->push(restored, QRect());
    QCursor::setPos(300, 300);
    CaptureFrame *frame = FrameFixture::openScreenshot(QRect(100, 100, 300, 200),
                                                       QColor(0x20, 0x60, 0x20), editing);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    auto object
        = PainterObjectSharedPtr(new ColoredRectangle(QRect(150, 150, 60, 40), Qt::blue, 4));
    if (editing) {
        frame->appendObject(object);
        frame->undoStack()->push(new QUndoCommand(QStringLiteral("drawn")));
    }
    emit FrameFixture::part<ScreenshotsView>(frame)->clickedIdx(0);

    QCOMPARE(frame->selection(), selection);
    QCOMPARE(frame->mode(), int(CaptureFrame::Editing));
    QVERIFY(frame->paintedObjects().isEmpty());
    QCOMPARE(frame->undoStack()->count(), 0);
    // The earlier work is the newest entry, only when there was any.
    QCOMPARE(cache->size(), editing ? 2 : 1);
    if (editing) {
        const QImage work = cache->pixmap(0).toImage();
        QCOMPARE(work.size(), QSize(300, 200));
        QCOMPARE(work.pixelColor(5, 5), QColor(0x20, 0x60, 0x20));
        QVERIFY(same(work.pixelColor(50, 50), Qt::blue, 10)); // the rectangle's edge
    }
    const QImage shown = frame->frozenScreen().toImage();
    QCOMPARE(shown.pixelColor(selection.center()), QColor(0xc0, 0x40, 0x40));
    if (selection.left() > 0)
        QCOMPARE(shown.pixelColor(selection.left() - 1, selection.top()), QColor(Qt::black));
    // The thumbnails are hidden, the bar sits below the picture.
    for (int i = 0; i < FrameFixture::part<ScreenshotsView>(frame)->count() - 1; ++i)
        QVERIFY(FrameFixture::part<ScreenshotsView>(frame)->isRowHidden(i));
    QVERIFY(FrameFixture::part<ScreenshotsButtonMenu>(frame)->isVisibleTo(frame));
    QCOMPARE(FrameFixture::part<ScreenshotsButtonMenu>(frame)->pos(),
             QPoint(selection.left(), selection.bottom() + px10));
    frame->grab().save(
        artefactPath("tst_capturerestorex11",
                     QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".png"));
    frame->undoStack()->undo();
    QCOMPARE(frame->selection(), selection);
    QPointer<CaptureFrame> guard(frame);
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

void TestCaptureRestoreX11::indexBeyondTheCache()
{
    CacheManager *cache = Globals::instance().cacheManager();
    cache->push(QPixmap(40, 30), QRect());
    CaptureFrame *frame
        = FrameFixture::openScreenshot(QRect(100, 100, 300, 200), Qt::darkGray, true);
    emit FrameFixture::part<ScreenshotsView>(frame)->clickedIdx(1);
    emit FrameFixture::part<ScreenshotsView>(frame)->clickedIdx(-1);
    QCOMPARE(frame->selection(), QRect(100, 100, 300, 200));
    QCOMPARE(cache->size(), 1);
    QPointer<CaptureFrame> guard(frame);
    frame->closeAndReset();
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestCaptureRestoreX11)
#include "tst_capturerestorex11.moc"
