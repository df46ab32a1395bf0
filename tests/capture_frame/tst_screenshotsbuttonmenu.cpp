// The screenshot tool bar: its buttons, their two looks and the click and
// key rules, against a capture window opened offscreen.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"

#include "capture_frame/drawer/coloredrectangle.h"
#include "capture_frame/screenshotsbuttonmenu.h"
#include "core/globals.h"
#include "core/settings.h"
#include "tracking/keymouseeventstracker.h"

#include <QtTest>

using namespace PaintFixtures;

namespace {

// What the row emitted, one word per signal.
class Emitted : public QObject
{
public:
    QStringList words;

    explicit Emitted(ScreenshotsButtonMenu *row)
    {
        connect(row, &ScreenshotsButtonMenu::modeSelected, this,
                [this](int i) { words << QStringLiteral("mode %1").arg(i); });
        connect(row, &ScreenshotsButtonMenu::colorSelected, this,
                [this](const QColor &c) { words << QStringLiteral("color ") + c.name(); });
        connect(row, &ScreenshotsButtonMenu::changeToColorMode, this,
                [this] { words << QStringLiteral("to colour look"); });
    }
};

struct Window
{
    CaptureFrame *frame;
    ScreenshotsButtonMenu *row;
    QString key;

    explicit Window(bool shown)
        : frame(shown ? FrameFixture::openScreenshot(QRect(100, 100, 300, 200), Qt::darkGray, true)
                      : FrameFixture::newFrame(Qt::darkGray))
        , row(new ScreenshotsButtonMenu(frame,
                                        [this] { return frame->mode() == CaptureFrame::Editing; }))
    {
        row->setKeySource([this] { return key; });
    }
    ~Window()
    {
        frame->closeAndReset();
        delete frame;
    }
    void selectSomething()
    {
        auto object
            = PainterObjectSharedPtr(new ColoredRectangle(QRect(120, 120, 40, 30), Qt::red, 3));
        frame->appendObject(object);
        frame->selectPaintedObject(object);
    }
};

} // namespace

class TestScreenshotsButtonMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useMetrics(15);
        registerFonts();
        Globals::instance().settings()->setAutoSelectPainterToolEnabled(false);
    }

    void row_data();
    void row();
    void styleSheets();
    void checkedToolShowsItsColour();
    void clicks_data();
    void clicks();
    void keys_data();
    void keys();
    void hintsOnEnterAndLeave();
};

void TestScreenshotsButtonMenu::row_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("glyph");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QColor>("color");
    const auto row
        = [](int i, const char *hint, int glyph, char key, bool checkable, const QColor &color) {
              QTest::newRow(hint) << i << QString::fromLatin1(hint) << glyph << int(key)
                                  << checkable << color;
          };
    row(0, "Rectangle (Q)", 0xE907, 'Q', true, QColor(0xda, 0, 0));
    row(1, "Arrow (W)", 0xE90A, 'W', true, QColor(0xfc, 0x73, 0));
    row(2, "Line (E)", 0xE906, 'E', true, QColor(0xff, 0xeb, 0x2c));
    row(3, "Text (A)", 0xE876, 'A', true, QColor(0, 0, 0xdc));
    row(4, "Draw (S)", 0xE905, 'S', true, QColor(0x23, 0x8e, 0x24));
    row(5, "Pixelator (D)", 0xE874, 'D', true, QColor(0xaf, 0xd5, 0x10));
    row(6, "Save (Z)", 0xE86A, 'Z', true, QColor(0, 0, 0));
    row(7, "Copy to clipboard (X)", 0xE872, 'X', true, QColor(0xb0, 0, 0x67));
    row(8, "Share (C)", 0xE84F, 'C', true, QColor(0xff, 0xff, 0xff));
    row(9, "Undo (CTRL+Z)", 0xE909, ' ', false, QColor(Qt::lightGray));
    row(10, "Close (DOUBLE ESC)", 0xE908, ' ', false, QColor(Qt::lightGray));
}

void TestScreenshotsButtonMenu::row()
{
    QFETCH(int, index);
    QFETCH(QString, hint);
    QFETCH(int, glyph);
    QFETCH(int, key);
    QFETCH(bool, checkable);
    QFETCH(QColor, color);
    Window window(false);
    QCOMPARE(window.row->buttons().size(), 11);
    ScreenButton *button = window.row->buttons().at(index);
    QCOMPARE(button->hint(), hint);
    QCOMPARE(int(button->glyph()), glyph);
    QCOMPARE(button->text(), QString(QChar(glyph)));
    QCOMPARE(int(button->key()), key);
    QCOMPARE(button->isCheckable(), checkable);
    QCOMPARE(button->color(), color);
    QCOMPARE(button->size(), QSize(px30, px30));
    QCOMPARE(button->font().family(), QStringLiteral("Fontello"));
    QCOMPARE(button->font().pixelSize(), int(px30 * 0.5) - px2);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);

    // Undo and Close keep their glyph in the colour look.
    emit window.row->state(ScreenButton::ColorState);
    QCOMPARE(button->isColorState(), checkable);
    QCOMPARE(button->text().isEmpty(), checkable);
    emit window.row->state(ScreenButton::IconState);
    QCOMPARE(button->text(), QString(QChar(glyph)));
}

void TestScreenshotsButtonMenu::styleSheets()
{
    Globals::instance().settings()->setRectangleColor(QColor(0x12, 0x34, 0x56));
    Window window(false);
    const QString head = QStringLiteral(
        "ScreenButton {background-color: #bf000000; color: #ffdddddd; border-radius: 2px;}"
        ":hover {background-color: #c8646464; color: #ffffffff; border-radius: 2px;}");
    QCOMPARE(window.row->buttons().at(ScreenshotsButtonMenu::SaveIndex)->styleSheet(),
             head
                 + QStringLiteral(":checked { background-color: #c8646464; color: #ffffffff; "
                                  "border-radius: 2px;} "));
    QCOMPARE(window.row->buttons().at(ScreenshotsButtonMenu::RectangleIndex)->styleSheet(),
             head
                 + QStringLiteral(":checked { background-color: #c8646464; color: #123456; "
                                  "border-radius: 2px;} "));
    // The pixelator has no tool colour.
    QCOMPARE(window.row->buttons().at(ScreenshotsButtonMenu::PixelatorIndex)->styleSheet(),
             window.row->buttons().at(ScreenshotsButtonMenu::SaveIndex)->styleSheet());
    // A new colour in the settings reaches the style when it is rebuilt.
    Globals::instance().settings()->setRectangleColor(QColor(0x65, 0x43, 0x21));
    window.row->buttons().first()->updateStyleSheet();
    QVERIFY(window.row->buttons().first()->styleSheet().contains(QLatin1String("color: #654321;")));
}

void TestScreenshotsButtonMenu::checkedToolShowsItsColour()
{
    const QColor tool(0x20, 0xe0, 0x40);
    Globals::instance().settings()->setArrowColor(tool);
    Window window(false);
    window.row->adjustSize();
    ScreenButton *arrow = window.row->buttons().at(ScreenshotsButtonMenu::ArrowIndex);
    arrow->updateStyleSheet();
    arrow->setChecked(true);
    const QImage icons = window.row->grab().toImage();
    icons.save(artefactPath("tst_screenshotsbuttonmenu", "icon-look.png"));
    const QRect checked = arrow->geometry();
    const QRect glyphInk
        = inkBox(icons.copy(checked), [&](const QColor &c) { return same(c, tool, 40); });
    QVERIFY2(glyphInk.width() > px5 && glyphInk.height() > px5, "the glyph in the tool colour");
    // Unchecked buttons show their glyphs in the light grey of the row.
    const QRect other = window.row->buttons().at(ScreenshotsButtonMenu::LineIndex)->geometry();
    QVERIFY(inkBox(icons.copy(other), [&](const QColor &c) { return same(c, tool, 40); }).isNull());
    QVERIFY(!inkBox(icons.copy(other), [](const QColor &c) {
                 return same(c, QColor(0xdd, 0xdd, 0xdd), 30);
             }).isNull());

    emit window.row->state(ScreenButton::ColorState);
    const QImage dots = window.row->grab().toImage();
    dots.save(artefactPath("tst_screenshotsbuttonmenu", "colour-look.png"));
    for (ScreenButton *button : window.row->buttons()) {
        const QPoint centre = button->geometry().center();
        if (button->isCheckable())
            QVERIFY2(same(dots.pixelColor(centre), button->color(), 3), qPrintable(button->hint()));
    }
    // The dot is about half as high as the button.
    const QRect saveDot
        = inkBox(dots.copy(window.row->buttons().at(ScreenshotsButtonMenu::ShareIndex)->geometry()),
                 [](const QColor &c) { return same(c, Qt::white, 10); });
    QVERIFY(qAbs(saveDot.height() - qRound(px30 / 2.0)) <= 1);
}

void TestScreenshotsButtonMenu::clicks_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("colourLook");
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("the checked Rectangle again")
        << true << int(Drawer::RectangleTool) << false << 0 << 0 << QStringList {"to colour look"};
    QTest::newRow("the checked Pixelator again")
        << true << int(Drawer::PixelatorTool) << false << 5 << 5 << QStringList {"mode 5"};
    QTest::newRow("Arrow") << true << int(Drawer::NoTool) << false << -1 << 1
                           << QStringList {"mode 1"};
    QTest::newRow("Save in the colour look")
        << true << int(Drawer::RectangleTool) << true << -1 << 6 << QStringList {"color #000000"};
    QTest::newRow("Undo in the colour look")
        << true << int(Drawer::RectangleTool) << true << -1 << 9 << QStringList {"mode 9"};
    QTest::newRow("Close") << true << int(Drawer::NoTool) << false << -1 << 10
                           << QStringList {"mode 10"};
    QTest::newRow("a dot with no tool")
        << true << int(Drawer::NoTool) << true << -1 << 1 << QStringList {"color #fc7300"};
    QTest::newRow("a hidden window")
        << false << int(Drawer::NoTool) << false << -1 << 1 << QStringList();
    QTest::newRow("Close of a hidden window")
        << false << int(Drawer::NoTool) << false << -1 << 10 << QStringList();
}

void TestScreenshotsButtonMenu::clicks()
{
    QFETCH(bool, shown);
    QFETCH(int, tool);
    QFETCH(bool, colourLook);
    QFETCH(int, checked);
    QFETCH(int, clicked);
    QFETCH(QStringList, emitted);
    Window window(shown);
    window.frame->setDrawingMode(Drawer::DrawingMode(tool));
    if (colourLook)
        emit window.row->state(ScreenButton::ColorState);
    if (checked >= 0)
        window.row->buttons().at(checked)->setChecked(true);
    Emitted seen(window.row);
    QTest::mouseClick(window.row->buttons().at(clicked), Qt::LeftButton);
    QCOMPARE(seen.words, emitted);
    if (clicked == ScreenshotsButtonMenu::PixelatorIndex)
        QVERIFY(window.row->buttons().at(clicked)->isChecked());
}

void TestScreenshotsButtonMenu::keys_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("colourLook");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("emitted");
    const int editing = CaptureFrame::Editing;
    QTest::newRow("Q") << true << editing << int(Drawer::NoTool) << false << false << "Q"
                       << QStringList {"mode 0"};
    QTest::newRow("Q in a hidden window")
        << false << editing << int(Drawer::NoTool) << false << false << "Q" << QStringList();
    QTest::newRow("Q outside editing")
        << true << int(CaptureFrame::AreaChosen) << int(Drawer::NoTool) << false << false << "Q"
        << QStringList();
    QTest::newRow("Q while a text is edited")
        << true << editing << int(Drawer::TextTool) << true << false << "Q" << QStringList();
    QTest::newRow("SPACE") << true << editing << int(Drawer::RectangleTool) << false << false
                           << "SPACE" << QStringList();
    QTest::newRow("A with the text tool and nothing selected")
        << true << editing << int(Drawer::TextTool) << false << false << "A"
        << QStringList {"to colour look"};
    QTest::newRow("Z in the colour look") << true << editing << int(Drawer::ArrowTool) << false
                                          << true << "Z" << QStringList {"color #000000"};
    // Unlike a click, a key does nothing to a dot while no tool is active.
    QTest::newRow("a dot with no tool")
        << true << editing << int(Drawer::NoTool) << false << true << "W" << QStringList();
}

void TestScreenshotsButtonMenu::keys()
{
    QFETCH(bool, shown);
    QFETCH(int, mode);
    QFETCH(int, tool);
    QFETCH(bool, selected);
    QFETCH(bool, colourLook);
    QFETCH(QString, key);
    QFETCH(QStringList, emitted);
    Window window(shown);
    window.frame->setMode(mode);
    window.frame->setDrawingMode(Drawer::DrawingMode(tool));
    // The active tool's button is checked, as the window keeps it.
    const QHash<int, int> buttonOfTool {
        {Drawer::RectangleTool, 0}, {Drawer::ArrowTool, 1}, {Drawer::TextTool, 3}};
    if (buttonOfTool.contains(tool))
        window.row->buttons().at(buttonOfTool.value(tool))->setChecked(true);
    if (selected)
        window.selectSomething();
    if (colourLook)
        emit window.row->state(ScreenButton::ColorState);
    Emitted seen(window.row);
    window.key = key;
    // The hook's argument is not what counts: the last key is.
    emit KeyMouseEventsTracker::instance()->keyReleased(QStringLiteral("ignored"));
    QCOMPARE(seen.words, emitted);
}

void TestScreenshotsButtonMenu::hintsOnEnterAndLeave()
{
    Window window(true);
    QStringList hints;
    connect(window.row, &ScreenshotsButtonMenu::showHint, this,
            [&](const QString &hint) { hints << hint; });
    connect(window.row, &ScreenshotsButtonMenu::hideHint, this, [&] { hints << "-"; });
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.row->buttons().at(7), &enter);
    QApplication::sendEvent(window.row->buttons().at(7), &leave);
    QCOMPARE(hints, (QStringList {"Copy to clipboard (X)", "-"}));

    ButtonsHints label(window.frame);
    QCOMPARE(label.text(), QStringLiteral("Rectangle (Q)"));
    QCOMPARE(label.styleSheet(),
             QStringLiteral("background-color: #dd000000; color: white; border-radius: 2px; "
                            "padding-left: 20px; padding-right: 20px; padding-top: 5px; "
                            "padding-bottom: 5px;"));
    label.setHint(QStringLiteral("Close (DOUBLE ESC)"));
    QVERIFY(label.width() > label.fontMetrics().horizontalAdvance(label.text()) + 2 * 20 - 1);
}

QTEST_MAIN(TestScreenshotsButtonMenu)
#include "tst_screenshotsbuttonmenu.moc"
