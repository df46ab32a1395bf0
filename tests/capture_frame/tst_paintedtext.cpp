// The text annotation: editing with caret, selection and words, caret
// placement by clicks, the blinking caret and its one timer.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"

#include "capture_frame/drawer/paintedtext.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

using namespace PaintFixtures;

using Edit = std::function<void(PaintedText &)>;
Q_DECLARE_METATYPE(Edit)

namespace {

const QPoint kPos(40, 60);

// A text with the caret and, when anchor >= 0, the selection placed by the
// object's own caret moves.
std::unique_ptr<PaintedText> make(const QString &s, int caret, int anchor = -1)
{
    auto t = std::make_unique<PaintedText>(kPos, QString(), 20, Qt::yellow);
    t->insert(s);
    t->moveCaret(INT_MIN, false, false);
    const int start = anchor >= 0 ? anchor : caret;
    for (int i = 0; i < start; ++i)
        t->moveCaret(1, false, false);
    if (anchor >= 0) {
        const int step = caret > anchor ? 1 : -1;
        for (int i = anchor; i != caret; i += step)
            t->moveCaret(step, true, false);
    }
    return t;
}

int advance(const PaintedText &t, int n)
{
    return QFontMetrics(t.font()).horizontalAdvance(t.text().left(n));
}

} // namespace

class TestPaintedText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        useMetrics(15);
    }

    void editing_data();
    void editing();
    void clickPlacement_data();
    void clickPlacement();
    void fontFollowsSize();
    void caretBlinks_data();
    void caretBlinks();
    void oneTimerHoweverOftenItPaints();
    void paintedStates();
};

void TestPaintedText::editing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<int>("anchorAfter");

    const Edit home = [](PaintedText &t) {
        t.moveCaret(INT_MIN, true, false);
    };
    const Edit end = [](PaintedText &t) {
        t.moveCaret(INT_MAX, true, false);
    };
    const Edit wordRight = [](PaintedText &t) {
        t.moveCaret(1, true, true);
    };
    const Edit wordLeft = [](PaintedText &t) {
        t.moveCaret(-1, true, true);
    };

    QTest::newRow("type into a new text")
        << "" << 0 << -1 << Edit([](PaintedText &t) { t.insert("Hi"); }) << "Hi" << 2 << -1;
    QTest::newRow("insert at the caret")
        << "ac" << 1 << -1 << Edit([](PaintedText &t) { t.insert("b"); }) << "abc" << 2 << -1;
    QTest::newRow("typing replaces the selection")
        << "hello" << 4 << 1 << Edit([](PaintedText &t) { t.insert("X"); }) << "hXo" << 2 << -1;
    QTest::newRow("backspace at 0")
        << "ab" << 0 << -1 << Edit(&PaintedText::backspace) << "ab" << 0 << -1;
    QTest::newRow("backspace") << "abc" << 2 << -1 << Edit(&PaintedText::backspace) << "ac" << 1
                               << -1;
    QTest::newRow("backspace a selection")
        << "abcd" << 3 << 1 << Edit(&PaintedText::backspace) << "ad" << 1 << -1;
    QTest::newRow("delete") << "abc" << 1 << -1
                            << Edit([](PaintedText &t) { t.deleteForward(false); }) << "ac" << 1
                            << -1;
    QTest::newRow("ctrl+delete on the spaces")
        << "ab  cd" << 2 << -1 << Edit([](PaintedText &t) { t.deleteForward(true); }) << "abcd" << 2
        << -1;
    QTest::newRow("ctrl+delete on the first word")
        << "ab  cd" << 0 << -1 << Edit([](PaintedText &t) { t.deleteForward(true); }) << "  cd" << 0
        << -1;
    QTest::newRow("delete at the end")
        << "ab" << 2 << -1 << Edit([](PaintedText &t) { t.deleteForward(true); }) << "ab" << 2
        << -1;
    QTest::newRow("delete a selection, caret after it")
        << "abcd" << 1 << 3 << Edit([](PaintedText &t) { t.deleteForward(false); }) << "ad" << 1
        << -1;
    QTest::newRow("shift+home") << "abcdef" << 3 << -1 << home << "abcdef" << 0 << 3;
    QTest::newRow("shift+home, shift+end") << "abcdef" << 3 << -1 << Edit([=](PaintedText &t) {
        home(t);
        end(t);
    }) << "abcdef" << 6 << 3;
    QTest::newRow("shift+right extends")
        << "abcdef" << 3 << 1 << Edit([](PaintedText &t) { t.moveCaret(1, true, false); })
        << "abcdef" << 4 << 1;
    QTest::newRow("left drops the selection")
        << "abcdef" << 3 << 1 << Edit([](PaintedText &t) { t.moveCaret(-1, false, false); })
        << "abcdef" << 2 << -1;
    QTest::newRow("ctrl+right to the word's end")
        << "ab cd" << 0 << -1 << Edit([](PaintedText &t) { t.moveCaret(1, false, true); })
        << "ab cd" << 2 << -1;
    QTest::newRow("ctrl+left to the word's start")
        << "ab cd" << 4 << -1 << Edit([](PaintedText &t) { t.moveCaret(-1, false, true); })
        << "ab cd" << 3 << -1;
    QTest::newRow("ctrl+shift+right selects the next word")
        << "ab cd" << 3 << -1 << wordRight << "ab cd" << 5 << 3;
    QTest::newRow("ctrl+shift+left selects the word before")
        << "ab cd" << 3 << -1 << wordLeft << "ab cd" << 2 << 0;
    QTest::newRow("ctrl+shift+left inside a word selects it")
        << "hello world" << 8 << -1 << wordLeft << "hello world" << 11 << 6;
    QTest::newRow("ctrl+shift+right moves to the neighbour")
        << "ab cd ef" << 2 << 0 << wordRight << "ab cd ef" << 5 << 3;
    QTest::newRow("ctrl+shift+left from the neighbour")
        << "ab cd ef" << 5 << 3 << wordLeft << "ab cd ef" << 2 << 0;
    QTest::newRow("ctrl+shift+left from the first word")
        << "ab cd" << 2 << 0 << wordLeft << "ab cd" << 0 << -1;
    QTest::newRow("select word") << "ab cd" << 4 << -1 << Edit(&PaintedText::selectWord) << "ab cd"
                                 << 5 << 3;
    QTest::newRow("select word between spaces")
        << "ab  cd" << 3 << -1 << Edit(&PaintedText::selectWord) << "ab  cd" << 3 << 3;
    QTest::newRow("select word at the end")
        << "ab" << 2 << -1 << Edit(&PaintedText::selectWord) << "ab" << 2 << -1;
    QTest::newRow("select all") << "ab cd" << 2 << -1 << Edit([](PaintedText &t) {
        t.moveCaret(INT_MIN, false, false);
        t.moveCaret(INT_MAX, true, false);
    }) << "ab cd" << 5 << 0;
}

void TestPaintedText::editing()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    QFETCH(Edit, edit);
    QFETCH(QString, result);
    QFETCH(int, caretAfter);
    QFETCH(int, anchorAfter);
    const auto t = make(text, caret, anchor);
    QCOMPARE(t->caret(), caret);
    QCOMPARE(t->anchor(), anchor);
    edit(*t);
    QCOMPARE(t->text(), result);
    QCOMPARE(t->caret(), caretAfter);
    QCOMPARE(t->anchor(), anchorAfter);
    QCOMPARE(t->selectedText(),
             t->text().mid(std::min(caretAfter, anchorAfter < 0 ? caretAfter : anchorAfter),
                           anchorAfter < 0 ? 0 : std::abs(caretAfter - anchorAfter)));
}

void TestPaintedText::clickPlacement_data()
{
    QTest::addColumn<int>("dx"); // from the right of the text's box when "fromEnd"
    QTest::addColumn<bool>("fromEnd");
    QTest::addColumn<bool>("keepAnchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("anchor");
    QTest::newRow("just past the end") << 3 << true << false << 6 << -1;
    QTest::newRow("within the tolerance") << px15 << true << false << 6 << -1;
    QTest::newRow("too far right changes nothing") << px15 + 1 << true << false << 2 << -1;
    QTest::newRow("before the start") << -5 << false << false << 0 << -1;
    QTest::newRow("shift-click extends") << 3 << true << true << 6 << 2;
}

void TestPaintedText::clickPlacement()
{
    QFETCH(int, dx);
    QFETCH(bool, fromEnd);
    QFETCH(bool, keepAnchor);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    const auto t = make("Tavo 1", 2);
    const QRect box = QFontMetrics(t->font()).boundingRect(t->text()).translated(kPos);
    const int x = dx + (fromEnd ? box.right() : kPos.x());
    t->setCaretAt(QPoint(x, kPos.y() - 5), keepAnchor);
    QCOMPARE(t->caret(), caret);
    QCOMPARE(t->anchor(), anchor);

    // Every boundary: a click just beside it, on either side, lands on it.
    const auto u = make("Tavo 1", 0);
    for (int i = 1; i < 6; ++i) {
        const int boundary = kPos.x() + advance(*u, i);
        u->setCaretAt(QPoint(boundary - 1, kPos.y() - 5), false);
        QCOMPARE(u->caret(), i);
        u->setCaretAt(QPoint(boundary + 1, kPos.y() - 5), false);
        QCOMPARE(u->caret(), i);
    }
}

void TestPaintedText::fontFollowsSize()
{
    useMetrics(18);
    PaintedText t(kPos, QString(), 20, Qt::yellow);
    QCOMPARE(t.font().family(), QStringLiteral("Open Sans"));
    QCOMPARE(t.font().pixelSize(), 24);
    t.setTextSize(10);
    QCOMPARE(t.font().pixelSize(), 12);
    useMetrics(15);
}

void TestPaintedText::caretBlinks_data()
{
    QTest::addColumn<int>("msec");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("caretShown");
    QTest::newRow("first half of the second") << 200 << false << false;
    QTest::newRow("exactly half") << 500 << false << false;
    QTest::newRow("second half") << 501 << false << true;
    QTest::newRow("late in the second") << 999 << false << true;
    QTest::newRow("hovered, second half") << 800 << true << false;
}

void TestPaintedText::caretBlinks()
{
    QFETCH(int, msec);
    QFETCH(bool, hovered);
    QFETCH(bool, caretShown);
    const auto t = make("ab", 1);
    t->setClock([msec] { return msec; });
    t->setSelected(true);
    t->setHovered(hovered);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        t->paint(&painter);
    }
    const int cx = kPos.x() + advance(*t, 1);
    // The caret runs up from the baseline; inverted black is white.
    int white = 0;
    for (int y = kPos.y() - 8; y <= kPos.y() - 2; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (same(image.pixelColor(x, y), Qt::white, 40))
                ++white;
    QCOMPARE(white > 5, caretShown);
}

void TestPaintedText::oneTimerHoweverOftenItPaints()
{
    const auto t = make("ab", 1);
    QSignalSpy repaints(t.get(), &PaintedObject::requestRepaint);
    t->setSelected(true);
    QImage image(200, 100, QImage::Format_RGB32);
    for (int i = 0; i < 50; ++i) {
        QPainter painter(&image);
        t->paint(&painter);
    }
    QCOMPARE(t->findChildren<QTimer *>().size(), 1);
    QVERIFY(t->blinkTimer().isActive());
    QVERIFY(repaints.wait(1000));
    QTest::qWait(200);
    QCOMPARE(repaints.count(), 1);

    // Neither selected nor hovered: the blinking stops.
    {
        QPainter painter(&image);
        t->paint(&painter);
    }
    t->setSelected(false);
    QVERIFY(!t->blinkTimer().isActive());
    QTest::qWait(600);
    QCOMPARE(repaints.count(), 1);
}

void TestPaintedText::paintedStates()
{
    const QColor back(0x30, 0x30, 0x30);
    QImage sheet(220, 240, QImage::Format_RGB32);
    sheet.fill(back);
    const auto plain = make("Tavo notes", 4);
    const auto hovered = make("Tavo notes", 4);
    hovered->setHovered(true);
    const auto selected = make("Tavo notes", 10, 5);
    selected->setSelected(true);
    selected->setClock([] { return 900; });
    {
        QPainter painter(&sheet);
        for (PaintedText *t : {plain.get(), hovered.get(), selected.get()}) {
            t->paint(&painter);
            painter.translate(0, 80);
        }
    }
    QVERIFY(sheet.save(artefactPath("tst_paintedtext", "states.png")));
    // The selected word is filled with inverted white: the ground turns
    // light and the yellow glyphs dark blue.
    const int selectionX = kPos.x() + advance(*selected, 5) + 2;
    QVERIFY(
        same(sheet.pixelColor(selectionX, 160 + kPos.y() + px15 - 2), QColor(0xcf, 0xcf, 0xcf)));
    // Plain text has no frame.
    QVERIFY(same(sheet.pixelColor(kPos.x() - px15 + 2, kPos.y() + px15 - 1), back));
}

QTEST_MAIN(TestPaintedText)
#include "tst_paintedtext.moc"
