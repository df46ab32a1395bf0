// Mouse, keys and the global key names on the annotation canvas, driven
// as a person would (offscreen).

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "canvasfixture.h"

#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/drawer/paintedtext.h"
#include "capture_frame/drawer/polyline.h"
#include "core/globals.h"
#include "core/settings.h"
#include "tracking/keymouseeventstracker.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QtTest>

using namespace PaintFixtures;

namespace {

const QColor kRectColor(0x10, 0x60, 0xe0);

KeyMouseEventsTracker *hook()
{
    return KeyMouseEventsTracker::instance();
}

PainterObjectSharedPtr drawRect(TestCanvas &c, const QRect &r)
{
    c.setDrawingMode(Drawer::RectangleTool);
    c.drag(r.topLeft(), r.bottomRight());
    c.setDrawingMode(Drawer::NoTool);
    return c.paintedObjects().last();
}

std::shared_ptr<PaintedText> typeText(TestCanvas &c, const QPoint &at, const QString &s)
{
    c.setDrawingMode(Drawer::TextTool);
    c.press(at);
    c.release(at);
    QTest::keyClicks(&c, s);
    return std::static_pointer_cast<PaintedText>(c.selectedObject());
}

QPoint insideText(const PaintedText &t, int characters)
{
    const QFontMetrics metrics(t.font());
    return t.position() + QPoint(metrics.horizontalAdvance(t.text().left(characters)), -5);
}

} // namespace

class TestDrawerInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        useMetrics(15);
        Settings *s = Globals::instance().settings();
        s->setRectangleColor(kRectColor);
        s->setRectangleLineWidth(4);
    }

    void rightButtonDeselectsThenDropsTool();
    void shiftDragLocksAxis();
    void shiftSquaresWhileDrawing_data();
    void shiftSquaresWhileDrawing();
    void spaceLiftsThePen();
    void clicksSelectWordThenAll();
    void drawingToolDrawsOverObjects();
    void hookKeyNames();
    void typingAndPaste();
    void deleteKeyRemovesObject();
    void toolCursor_data();
    void toolCursor();
    void sessionFrame();
};

void TestDrawerInput::rightButtonDeselectsThenDropsTool()
{
    TestCanvas c;
    const auto text = typeText(c, QPoint(60, 80), QStringLiteral("note"));
    QVERIFY(text && text->isSelected());
    QCOMPARE(c.drawingMode(), Drawer::TextTool);
    c.press(QPoint(300, 250), Qt::RightButton);
    c.release(QPoint(300, 250), Qt::RightButton);
    QVERIFY(!c.selectedObject());
    QCOMPARE(c.drawingMode(), Drawer::TextTool);
    c.press(QPoint(300, 250), Qt::RightButton);
    c.release(QPoint(300, 250), Qt::RightButton);
    QCOMPARE(c.drawingMode(), Drawer::NoTool);
    QCOMPARE(c.paintedObjects().size(), 1);
}

void TestDrawerInput::shiftDragLocksAxis()
{
    TestCanvas c;
    const auto r = drawRect(c, QRect(100, 100, 60, 40));
    c.press(QPoint(100, 120));
    QCOMPARE(c.selectedObject(), r);
    QTest::keyPress(&c, Qt::Key_Shift, Qt::ShiftModifier);
    c.moveTo(QPoint(130, 125), Qt::LeftButton, Qt::ShiftModifier);
    c.moveTo(QPoint(160, 130), Qt::LeftButton, Qt::ShiftModifier);
    // Farther across than down: only across.
    QCOMPARE(r->boundingRect().topLeft(), QPoint(160, 100));
    QCOMPARE(c.cursor().shape(), Qt::SizeHorCursor);
    c.moveTo(QPoint(170, 200), Qt::LeftButton, Qt::ShiftModifier);
    // Now farther down: back to the start column, down only.
    QCOMPARE(r->boundingRect().topLeft(), QPoint(100, 180));
    QCOMPARE(c.cursor().shape(), Qt::SizeVerCursor);
    // Shift up: the object jumps back under the pointer.
    QTest::keyRelease(&c, Qt::Key_Shift, Qt::NoModifier);
    QCOMPARE(r->boundingRect().topLeft(), QPoint(170, 180));
    QCOMPARE(c.cursor().shape(), Qt::ClosedHandCursor);
    c.release(QPoint(170, 200));
    c.undoStack()->undo();
    QCOMPARE(r->boundingRect().topLeft(), QPoint(100, 100));
}

void TestDrawerInput::shiftSquaresWhileDrawing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("constrained");
    QTest::newRow("rectangle") << 1 << true;
    QTest::newRow("line") << 4 << true;
    QTest::newRow("free-hand line") << 6 << false;
}

void TestDrawerInput::shiftSquaresWhileDrawing()
{
    QFETCH(int, mode);
    QFETCH(bool, constrained);
    TestCanvas c;
    c.setDrawingMode(Drawer::DrawingMode(mode));
    c.press(QPoint(50, 50));
    c.moveTo(QPoint(60, 55));
    c.moveTo(QPoint(150, 90));
    const QRect free = c.paintedObjects().last()->boundingRect();
    QTest::keyPress(&c, Qt::Key_Shift, Qt::ShiftModifier);
    const QRect shifted = c.paintedObjects().last()->boundingRect();
    if (mode == 1)
        QCOMPARE(shifted, QRect(QPoint(50, 50), QPoint(150, 150)));
    if (mode == 4)
        QCOMPARE(shifted, QRect(QPoint(50, 50), QPoint(157, 50))); // snapped flat, same length
    QCOMPARE(shifted != free, constrained);
    QTest::keyRelease(&c, Qt::Key_Shift, Qt::NoModifier);
    if (constrained)
        QCOMPARE(c.paintedObjects().last()->boundingRect(), free);
    c.release(QPoint(150, 90));
}

void TestDrawerInput::spaceLiftsThePen()
{
    TestCanvas c;
    c.setDrawingMode(Drawer::PolylineTool);
    c.press(QPoint(50, 50));
    c.moveTo(QPoint(60, 50));
    c.moveTo(QPoint(70, 50));
    emit hook()->keyPressed(QStringLiteral("SPACE"));
    QVERIFY(c.spaceHeld());
    c.moveTo(QPoint(100, 100));
    c.moveTo(QPoint(120, 100));
    emit hook()->keyReleased(QStringLiteral("SPACE"));
    QVERIFY(!c.spaceHeld());
    c.moveTo(QPoint(130, 100));
    c.release(QPoint(130, 100));
    QCOMPARE(c.paintedObjects().size(), 2);
    const auto first = std::static_pointer_cast<Polyline>(c.paintedObjects().first());
    const auto second = std::static_pointer_cast<Polyline>(c.paintedObjects().last());
    QCOMPARE(first->points().last(), QPoint(70, 50));
    QCOMPARE(second->points().first(), QPoint(120, 100));
    QCOMPARE(second->points().last(), QPoint(130, 100));
}

void TestDrawerInput::clicksSelectWordThenAll()
{
    TestCanvas c;
    const auto text = typeText(c, QPoint(40, 100), QStringLiteral("hello world"));
    QTest::qWait(600); // apart from the click that made the text
    const QPoint onWorld = insideText(*text, 8);
    c.press(onWorld);
    c.release(onWorld);
    QCOMPARE(text->selectedText(), QString());
    c.press(onWorld);
    c.release(onWorld);
    QCOMPARE(text->selectedText(), QStringLiteral("world"));
    c.press(onWorld);
    c.release(onWorld);
    QCOMPARE(text->selectedText(), QStringLiteral("hello world"));
    // Typing now replaces everything.
    QTest::keyClicks(&c, QStringLiteral("x"));
    QCOMPARE(text->text(), QStringLiteral("x"));
}

void TestDrawerInput::drawingToolDrawsOverObjects()
{
    TestCanvas c;
    const auto r = drawRect(c, QRect(50, 50, 100, 80));
    c.setDrawingMode(Drawer::LineTool);
    c.drag(QPoint(50, 80), QPoint(200, 200));
    QCOMPARE(c.paintedObjects().size(), 2);
    QVERIFY(!r->isSelected());
    QCOMPARE(c.paintedObjects().last()->type(), int(Drawer::LineTool));

    // The text tool picks a text instead.
    const auto text = typeText(c, QPoint(40, 250), QStringLiteral("abc"));
    c.selectPaintedObject();
    c.press(insideText(*text, 1));
    QCOMPARE(c.selectedObject(), PainterObjectSharedPtr(text));
    QCOMPARE(text->caret(), 1);
    c.release(insideText(*text, 1));
    QCOMPARE(c.paintedObjects().size(), 3);
}

void TestDrawerInput::hookKeyNames()
{
    TestCanvas c;
    emit hook()->keyPressed(QStringLiteral("CTRL"));
    QVERIFY(c.ctrlHeld());
    emit hook()->keyReleased(QStringLiteral("ctrl"));
    QVERIFY(!c.ctrlHeld());

    // SHIFT+DEL from another application deletes a selected text only.
    const auto r = drawRect(c, QRect(50, 50, 60, 60));
    c.selectPaintedObject(r);
    emit hook()->keyPressed(QStringLiteral("SHIFT+DEL"));
    QCOMPARE(c.paintedObjects().size(), 1);
    const auto text = typeText(c, QPoint(40, 200), QStringLiteral("gone"));
    QCOMPARE(c.paintedObjects().size(), 2);
    emit hook()->keyPressed(QStringLiteral("SHIFT+DEL"));
    QCOMPARE(c.paintedObjects().size(), 1);
    QVERIFY(!c.selectedObject());
    c.undoStack()->undo();
    QCOMPARE(c.paintedObjects().last(), PainterObjectSharedPtr(text));
    c.selectPaintedObject(text);
    emit hook()->keyPressed(QStringLiteral("shift+keypad_delete"));
    QCOMPARE(c.paintedObjects().size(), 1);
}

void TestDrawerInput::typingAndPaste()
{
    TestCanvas c;
    const auto text = typeText(c, QPoint(40, 100), QStringLiteral("ab cd"));
    QCOMPARE(text->text(), QStringLiteral("ab cd"));
    QTest::keyClick(&c, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text->selectedText(), QStringLiteral("cd"));
    QTest::keyClick(&c, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("cd"));
    QTest::keyClick(&c, Qt::Key_Backspace);
    QCOMPARE(text->text(), QStringLiteral("ab "));
    // Ctrl+Backspace takes the word before the caret.
    QTest::keyClick(&c, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(text->text(), QStringLiteral(" "));

    // Pasted text stays one line and within the length limit.
    QGuiApplication::clipboard()->setText(QStringLiteral(" one\ntwo\r\nthree\tfour\x01"));
    QTest::keyClick(&c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&c, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->text(), QStringLiteral(" one two three four"));
    QGuiApplication::clipboard()->setText(QString(5000, QLatin1Char('z')));
    QTest::keyClick(&c, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->text().size(), Drawer::kMaxTextLength);
    QTest::keyClick(&c, Qt::Key_Q);
    QCOMPARE(text->text().size(), Drawer::kMaxTextLength);

    // Ctrl+A then Ctrl+X empties it; Enter ends the editing.
    QTest::keyClick(&c, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&c, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(text->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text().size(), Drawer::kMaxTextLength);
    QTest::keyClick(&c, Qt::Key_Return);
    QVERIFY(!c.selectedObject());
}

void TestDrawerInput::deleteKeyRemovesObject()
{
    TestCanvas c;
    const auto r = drawRect(c, QRect(50, 50, 60, 60));
    c.selectPaintedObject(r);
    QTest::keyClick(&c, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(c.paintedObjects().size(), 1);
    QTest::keyClick(&c, Qt::Key_Delete);
    QVERIFY(c.paintedObjects().isEmpty());
    QVERIFY(!c.selectedObject());
}

void TestDrawerInput::toolCursor_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("side");
    QTest::newRow("thin") << 4 << 32;
    QTest::newRow("30") << 30 << 32;
    QTest::newRow("thick") << 100 << 102;
    QTest::newRow("widest") << 750 << 752;
}

void TestDrawerInput::toolCursor()
{
    QFETCH(int, width);
    QFETCH(int, side);
    TestCanvas c;
    c.setDrawingMode(Drawer::RectangleTool);
    c.setRectangleLineWidth(width);
    c.updateCursor();
    const QCursor cursor = c.cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    const QImage picture = cursor.pixmap().toImage();
    QCOMPARE(picture.size(), QSize(side, side));
    QCOMPARE(cursor.hotSpot(), QPoint(side / 2, side / 2));
    QVERIFY(same(picture.pixelColor(side / 2, side / 2), kRectColor, 4));
    // A thin dark ring just outside the stroke, transparent beyond it.
    const int ring = std::min(side - 1, side / 2 + width / 2 + 1);
    QVERIFY(picture.pixelColor(ring, side / 2).alpha() > 0);
    if (ring + 3 < side)
        QCOMPARE(picture.pixelColor(ring + 3, side / 2).alpha(), 0);
    picture.save(artefactPath("tst_drawerinput", QStringLiteral("cursor-%1.png").arg(width)));
}

void TestDrawerInput::sessionFrame()
{
    TestCanvas c;
    c.setArrowColor(QColor(0xf0, 0xa0, 0x00));
    c.setArrowLineWidth(6);
    c.setRectangleLineWidth(4);
    c.setTextSize(16);
    drawRect(c, QRect(30, 30, 150, 100));
    c.setDrawingMode(Drawer::ArrowTool);
    c.drag(QPoint(250, 250), QPoint(120, 90));
    const auto text = typeText(c, QPoint(220, 60), QStringLiteral("look here"));
    c.setDrawingMode(Drawer::PolylineTool);
    c.drag(QPoint(40, 250), QPoint(180, 200));
    const QImage frame = c.imageDisplay();
    QVERIFY(frame.save(artefactPath("tst_drawerinput", "session.png")));
    QVERIFY(same(frame.pixelColor(30, 80), kRectColor, 8));
    QVERIFY(same(frame.pixelColor(185, 170), QColor(0xf0, 0xa0, 0x00), 8));
    QVERIFY(same(frame.pixelColor(350, 280), QColor(0x50, 0x50, 0x50)));
}

QTEST_MAIN(TestDrawerInput)
#include "tst_drawerinput.moc"
