// The annotation canvas and its undo commands: tool setters and their
// bounds, undo and redo of every change, drawing order, cursors.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "canvasfixture.h"

#include "capture_frame/drawer/arrow.h"
#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/drawer/commands/addcommand.h"
#include "capture_frame/drawer/paintedtext.h"
#include "capture_frame/drawer/pixelatorrectangle.h"
#include "capture_frame/drawer/pixelatorregistry.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "tracking/keymouseeventstracker.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace PaintFixtures;

using Script = std::function<void(TestCanvas &)>;
Q_DECLARE_METATYPE(Script)

namespace {

const QColor kBlue(0x20, 0x40, 0xf0);
const QColor kGreen(0x10, 0xb0, 0x30);

PainterObjectSharedPtr addRect(TestCanvas &c, const QRect &r)
{
    c.changeDrawingMode(Drawer::RectangleTool);
    c.drag(r.topLeft(), r.bottomRight());
    c.setDrawingMode(Drawer::NoTool);
    return c.paintedObjects().last();
}

} // namespace

class TestDrawer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        useMetrics(30); // M(1) = 2, so the lower bound is visible
    }
    void init()
    {
        Settings *s = Globals::instance().settings();
        for (auto set : {&Settings::setRectangleLineWidth, &Settings::setArrowLineWidth,
                         &Settings::setLineWidth, &Settings::setPolylineWidth})
            (s->*set)(10);
        s->setTextSize(10);
        for (auto set :
             {&Settings::setRectangleColor, &Settings::setArrowColor, &Settings::setTextColor,
              &Settings::setLineColor, &Settings::setPolylineColor})
            (s->*set)(Qt::red);
        pixelatorRegistry::clear();
    }

    void undo_data();
    void undo();
    void widthBounds_data();
    void widthBounds();
    void adjustToolsize_data();
    void adjustToolsize();
    void colourDeselectsTextSizeDoesNot();
    void toolsComeFromAndGoToSettings();
    void objectAtPrefersOutlines();
    void pixelatorsPaintBelow();
    void cursors_data();
    void cursors();
};

void TestDrawer::undo_data()
{
    QTest::addColumn<Script>("script");

    QTest::newRow("a drag over many moves is one step back") << Script([](TestCanvas &c) {
        const auto r = addRect(c, QRect(20, 20, 60, 40));
        const QRect start = r->boundingRect();
        const int steps = c.undoStack()->index();
        c.drag(QPoint(20, 40), QPoint(150, 130), 25);
        QCOMPARE(r->boundingRect(), start.translated(130, 90));
        QCOMPARE(c.undoStack()->index(), steps + 1);
        c.undoStack()->undo();
        QCOMPARE(r->boundingRect(), start);
    });
    QTest::newRow("drags of two objects are two steps, of one twice in a row one")
        << Script([](TestCanvas &c) {
               const auto a = addRect(c, QRect(20, 20, 40, 40));
               const auto b = addRect(c, QRect(200, 20, 40, 40));
               const int steps = c.undoStack()->index();
               c.drag(QPoint(20, 30), QPoint(40, 30));
               c.drag(QPoint(200, 30), QPoint(200, 60));
               QCOMPARE(c.undoStack()->index(), steps + 2);
               // The object stays under the pointer from the first move on.
               QCOMPARE(b->boundingRect().topLeft(), QPoint(200, 50));
               c.drag(QPoint(200, 60), QPoint(200, 90));
               QCOMPARE(c.undoStack()->index(), steps + 2);
               c.undoStack()->undo();
               QCOMPARE(b->boundingRect().topLeft(), QPoint(200, 20));
               QCOMPARE(a->boundingRect().topLeft(), QPoint(40, 20));
               c.undoStack()->undo();
               QCOMPARE(a->boundingRect().topLeft(), QPoint(20, 20));
           });
    QTest::newRow("three width changes undo to the first old value") << Script([](TestCanvas &c) {
        c.setDrawingMode(Drawer::RectangleTool);
        const int steps = c.undoStack()->index();
        for (int w : {14, 18, 25})
            c.changeRectangleLineWidth(w);
        QCOMPARE(c.undoStack()->index(), steps + 1);
        c.undoStack()->undo();
        QCOMPARE(c.rectangleLineWidth(), 10);
        c.undoStack()->redo();
        QCOMPARE(c.rectangleLineWidth(), 25);
    });
    QTest::newRow("width changes of two tools stay two steps") << Script([](TestCanvas &c) {
        const int steps = c.undoStack()->index();
        c.changeRectangleLineWidth(20);
        c.changeArrowLineWidth(30);
        QCOMPARE(c.undoStack()->index(), steps + 2);
        c.undoStack()->undo();
        QCOMPARE(c.arrowLineWidth(), 10);
        QCOMPARE(c.rectangleLineWidth(), 20);
        c.undoStack()->undo();
        QCOMPARE(c.rectangleLineWidth(), 10);
    });
    QTest::newRow("colour, right click to mode 0, undo restores that tool")
        << Script([](TestCanvas &c) {
               c.changeDrawingMode(Drawer::ArrowTool);
               c.changeArrowColor(kBlue);
               QCOMPARE(c.arrowColor(), kBlue);
               c.press(QPoint(300, 250), Qt::RightButton);
               c.release(QPoint(300, 250), Qt::RightButton);
               QCOMPARE(c.drawingMode(), Drawer::NoTool);
               c.undoStack()->undo();
               QCOMPARE(c.arrowColor(), QColor(Qt::red));
               QCOMPARE(c.rectangleColor(), QColor(Qt::red));
               c.undoStack()->redo();
               QCOMPARE(c.arrowColor(), kBlue);
           });
    QTest::newRow("undo of a delete restores the drawing-order index") << Script([](TestCanvas &c) {
        const auto a = addRect(c, QRect(10, 10, 30, 30));
        const auto b = addRect(c, QRect(100, 10, 30, 30));
        const auto d = addRect(c, QRect(200, 10, 30, 30));
        c.deletePaintedObject(b);
        QCOMPARE(c.paintedObjects(), (QVector<PainterObjectSharedPtr> {a, d}));
        c.undoStack()->undo();
        QCOMPARE(c.paintedObjects(), (QVector<PainterObjectSharedPtr> {a, b, d}));
    });
    QTest::newRow("changeDrawingMode to the current mode adds a step") << Script([](TestCanvas &c) {
        c.changeDrawingMode(Drawer::LineTool);
        const int steps = c.undoStack()->index();
        c.changeDrawingMode(Drawer::LineTool);
        QCOMPARE(c.undoStack()->index(), steps + 1);
        c.undoStack()->undo();
        QCOMPARE(c.drawingMode(), Drawer::LineTool);
        c.undoStack()->undo();
        QCOMPARE(c.drawingMode(), Drawer::NoTool);
    });
    QTest::newRow("a push after undo discards the undone commands") << Script([](TestCanvas &c) {
        std::weak_ptr<PaintedObject> first = addRect(c, QRect(10, 10, 30, 30));
        c.undoStack()->undo(); // the add
        c.undoStack()->undo(); // the change to the rectangle tool
        QVERIFY(c.paintedObjects().isEmpty());
        QVERIFY(!first.expired()); // the undone command still holds it
        addRect(c, QRect(100, 100, 30, 30));
        QVERIFY(first.expired());
        QCOMPARE(c.paintedObjects().size(), 1);
    });
    QTest::newRow("an undone add leaves nothing selected or hovered") << Script([](TestCanvas &c) {
        const auto a = addRect(c, QRect(10, 10, 30, 30));
        c.selectPaintedObject(a);
        c.hoverPaintedObject(a);
        c.undoStack()->undo();
        QVERIFY(!c.selectedObject());
        QVERIFY(!c.hoveredObject());
        QVERIFY(!a->isSelected());
    });
    QTest::newRow("a redone delete leaves nothing selected or hovered")
        << Script([](TestCanvas &c) {
               const auto a = addRect(c, QRect(10, 10, 30, 30));
               c.deletePaintedObject(a);
               c.undoStack()->undo();
               c.selectPaintedObject(a);
               c.hoverPaintedObject(a);
               c.undoStack()->redo();
               QVERIFY(!c.selectedObject());
               QVERIFY(!c.hoveredObject());
               QVERIFY(c.paintedObjects().isEmpty());
           });
}

void TestDrawer::undo()
{
    QFETCH(Script, script);
    TestCanvas canvas;
    script(canvas);
}

void TestDrawer::widthBounds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("stored");
    QTest::newRow("rectangle 800") << 1 << 800 << 750;
    QTest::newRow("rectangle 0") << 1 << 0 << 2;
    QTest::newRow("arrow 750") << 2 << 750 << 750;
    QTest::newRow("line -4") << 4 << -4 << 2;
    QTest::newRow("polyline 800") << 6 << 800 << 750;
    QTest::newRow("text 100") << 3 << 100 << 72;
    QTest::newRow("text 1") << 3 << 1 << 5;
}

void TestDrawer::widthBounds()
{
    QFETCH(int, mode);
    QFETCH(int, requested);
    QFETCH(int, stored);
    TestCanvas canvas;
    QSignalSpy rect(&canvas, &Drawer::rectangleLineWidthChanged);
    QSignalSpy arrow(&canvas, &Drawer::arrowLineWidthChanged);
    QSignalSpy line(&canvas, &Drawer::lineWidthChanged);
    QSignalSpy poly(&canvas, &Drawer::polylineWidthChanged);
    QSignalSpy text(&canvas, &Drawer::textSizeChanged);
    QSignalSpy *spies[] = {nullptr, &rect, &arrow, &text, &line, nullptr, &poly};
    canvas.setToolWidth(mode, requested);
    QCOMPARE(canvas.toolWidth(mode), stored);
    QCOMPARE(spies[mode]->count(), 1);
    QCOMPARE(spies[mode]->first().first().toInt(), stored);
    int total = 0;
    for (QSignalSpy *spy : spies)
        total += spy ? spy->count() : 0;
    QCOMPARE(total, 1);
    const Settings *s = Globals::instance().settings();
    const int inSettings[]
        = {0, s->rectangleLineWidth(), s->arrowLineWidth(), s->textSize(), s->lineWidth(),
           0, s->polylineWidth()};
    QCOMPARE(inSettings[mode], stored);
    // The same value again changes and announces nothing.
    canvas.setToolWidth(mode, stored);
    QCOMPARE(spies[mode]->count(), 1);
}

void TestDrawer::adjustToolsize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("result");
    QTest::newRow("10 up") << 1 << 10 << 1 << 12;
    QTest::newRow("3 up") << 2 << 3 << 1 << 4;
    QTest::newRow("10 down") << 4 << 10 << -1 << 8;
    QTest::newRow("3 down") << 6 << 3 << -1 << 2; // 1, held at M(1)
    QTest::newRow("text 10 up") << 3 << 10 << 1 << 12;
    QTest::newRow("text 6 down") << 3 << 6 << -1 << 5;
}

void TestDrawer::adjustToolsize()
{
    QFETCH(int, mode);
    QFETCH(int, width);
    QFETCH(int, step);
    QFETCH(int, result);
    TestCanvas canvas;
    canvas.setDrawingMode(Drawer::DrawingMode(mode));
    canvas.setToolWidth(mode, width);
    const int steps = canvas.undoStack()->index();
    canvas.adjustToolsize(step);
    QCOMPARE(canvas.toolWidth(mode), result);
    QCOMPARE(canvas.undoStack()->index(), steps);

    // 3 down is 1 when the lower bound allows it.
    useMetrics(15);
    TestCanvas fine;
    fine.setDrawingMode(Drawer::LineTool);
    fine.setLineWidth(3);
    fine.adjustToolsize(-1);
    QCOMPARE(fine.lineWidth(), 1);
    useMetrics(30);

    // Modes without a width change nothing.
    canvas.setDrawingMode(Drawer::NoTool);
    const int before = canvas.rectangleLineWidth();
    canvas.adjustToolsize(1);
    QCOMPARE(canvas.rectangleLineWidth(), before);
}

void TestDrawer::colourDeselectsTextSizeDoesNot()
{
    TestCanvas canvas;
    canvas.changeDrawingMode(Drawer::TextTool);
    canvas.press(QPoint(50, 80));
    canvas.release(QPoint(50, 80));
    QTest::keyClicks(&canvas, QStringLiteral("Hi"));
    const auto text = std::static_pointer_cast<PaintedText>(canvas.selectedObject());
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Hi"));
    const int pixelSize = text->font().pixelSize();

    QWheelEvent wheel(QPointF(50, 80), QPointF(50, 80), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &wheel);
    QCOMPARE(canvas.textSize(), 12);
    QCOMPARE(canvas.selectedObject(), text);
    QVERIFY(text->font().pixelSize() > pixelSize);

    canvas.changeTextSize(20);
    QCOMPARE(canvas.selectedObject(), text);
    canvas.changeTextColor(kGreen);
    QVERIFY(!canvas.selectedObject());
    QVERIFY(!text->isSelected());
}

void TestDrawer::toolsComeFromAndGoToSettings()
{
    Settings *s = Globals::instance().settings();
    s->setArrowColor(kGreen);
    s->setLineWidth(17);
    TestCanvas canvas;
    QCOMPARE(canvas.arrowColor(), kGreen);
    QCOMPARE(canvas.lineWidth(), 17);

    canvas.setRectangleColor(QColor(0x12, 0x34, 0x56, 0x80));
    canvas.setPolylineWidth(33);
    QCOMPARE(s->rectangleColor(), QColor(0x12, 0x34, 0x56, 0x80));
    QCOMPARE(s->polylineWidth(), 33);
    s->save();
    SettingsWriter::shared().flush();
    QSettings stored;
    QCOMPARE(stored.value(QStringLiteral("AppSettings/DrawerSettings/rectangleColor")).toInt(),
             0x12 << 16 | 0x34 << 8 | 0x56);
    QCOMPARE(stored.value(QStringLiteral("AppSettings/DrawerSettings/polylineWidth")).toInt(), 33);
}

void TestDrawer::objectAtPrefersOutlines()
{
    TestCanvas canvas;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    static const QRect bounds(0, 0, 400, 300);
    // The pixelator comes last, so it would win on order alone.
    const auto outline = addRect(canvas, QRect(40, 40, 100, 80));
    auto pixels = std::make_shared<PixelatorRectangle>(&bounds, QRect(30, 30, 1, 1), picture, 0);
    pixels->setEndPoint(QPoint(160, 140));
    canvas.undoStack()->push(new AddCommand(&canvas, pixels));
    QCOMPARE(canvas.objectAt(QPoint(40, 60)), outline);
    QCOMPARE(canvas.objectAt(QPoint(90, 80)), PainterObjectSharedPtr(pixels));
    QCOMPARE(canvas.objectAt(QPoint(300, 250)), PainterObjectSharedPtr());
}

void TestDrawer::pixelatorsPaintBelow()
{
    TestCanvas canvas;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(QColor(0xff, 0xff, 0x00));
    static const QRect bounds(0, 0, 400, 300);
    canvas.setRectangleColor(kBlue);
    canvas.setRectangleLineWidth(6);
    addRect(canvas, QRect(60, 60, 120, 90));
    auto pixels = std::make_shared<PixelatorRectangle>(&bounds, QRect(40, 40, 1, 1), picture, 0);
    pixels->setEndPoint(QPoint(220, 170));
    canvas.undoStack()->push(new AddCommand(&canvas, pixels));
    const QImage frame = canvas.imageDisplay();
    QVERIFY(frame.save(artefactPath("tst_drawer", "pixelator-below.png")));
    // The outline stays on top of the later pixelated area.
    QVERIFY(same(frame.pixelColor(60, 100), kBlue, 10));
    QVERIFY(same(frame.pixelColor(100, 100), QColor(0xff, 0xff, 0x00)));
    QVERIFY(same(frame.pixelColor(300, 250), QColor(0x50, 0x50, 0x50)));
}

void TestDrawer::cursors_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("frameMode");
    QTest::addColumn<bool>("leftHeld");
    QTest::addColumn<int>("shape");
    QTest::newRow("text") << 3 << false << 4 << false << int(Qt::IBeamCursor);
    QTest::newRow("text with CTRL") << 3 << true << 4 << false << int(Qt::BitmapCursor);
    QTest::newRow("pixelator") << 5 << false << 4 << false << int(Qt::CrossCursor);
    QTest::newRow("arrow while drawn") << 2 << false << 4 << true << int(Qt::BlankCursor);
    QTest::newRow("arrow") << 2 << false << 4 << false << int(Qt::BitmapCursor);
    QTest::newRow("rectangle") << 1 << false << 4 << false << int(Qt::BitmapCursor);
    QTest::newRow("rectangle, pick mode, over an object")
        << 1 << true << 5 << false << int(Qt::PointingHandCursor);
    QTest::newRow("no tool over an object")
        << 0 << false << 4 << false << int(Qt::PointingHandCursor);
    QTest::newRow("no tool, held over an object")
        << 0 << false << 4 << true << int(Qt::ClosedHandCursor);
}

void TestDrawer::cursors()
{
    QFETCH(int, mode);
    QFETCH(bool, ctrl);
    QFETCH(int, frameMode);
    QFETCH(bool, leftHeld);
    QFETCH(int, shape);
    TestCanvas canvas;
    addRect(canvas, QRect(40, 40, 100, 80));
    canvas.setDrawingMode(Drawer::DrawingMode(mode));
    canvas.setFrameMode(frameMode);
    canvas.moveTo(QPoint(40, 60), Qt::NoButton);
    if (ctrl)
        emit KeyMouseEventsTracker::instance()->keyPressed(QStringLiteral("CTRL"));
    if (leftHeld)
        canvas.press(QPoint(40, 60));
    canvas.updateCursor();
    QCOMPARE(int(canvas.cursor().shape()), shape);
    emit KeyMouseEventsTracker::instance()->keyReleased(QStringLiteral("CTRL"));
}

QTEST_MAIN(TestDrawer)
#include "tst_drawer.moc"
