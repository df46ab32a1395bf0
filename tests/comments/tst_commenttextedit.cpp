#include "../widgets/widgetfixtures.h"

#include "comments/attachdocumentobject.h"
#include "comments/attachdocumentobjectline.h"
#include "comments/commenttextedit.h"
#include "widgets/uimetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using namespace WidgetFixtures;

namespace {

// A stand-in for an attachment tile: a child widget with a size of its own.
class Tile : public QWidget
{
public:
    Tile(QWidget *parent, QSize size)
        : QWidget(parent)
        , m_size(size)
    {
        hide();
    }
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

// The input with its protected upload records reachable.
class Input : public CommentTextEdit
{
public:
    using CommentTextEdit::attachCounter;
    using CommentTextEdit::inlineAttachments;
};

// Puts a tile on a line of its own at the cursor, as pasting does.
Tile *insertTile(CommentTextEdit &edit, QSize size = QSize(120, 40))
{
    auto *tile = new Tile(&edit, size);
    QTextCursor cursor = edit.textCursor();
    cursor.insertText(QStringLiteral("\r\n"));
    cursor.beginEditBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                      AttachDocumentObject::createFormat(tile));
    cursor.insertText(QStringLiteral("\r\n"), QTextCharFormat());
    cursor.endEditBlock();
    edit.setTextCursor(cursor);
    return tile;
}

// Lays the document out and paints it, as showing the input does.
void paint(CommentTextEdit &edit)
{
    edit.grab();
}

// "abc", a tile alone on its line, "def": the tile's character is at 4.
Tile *lineTileLine(CommentTextEdit &edit)
{
    edit.setPlainText(QStringLiteral("abc"));
    edit.moveCursor(QTextCursor::End);
    Tile *tile = insertTile(edit);
    edit.textCursor().insertText(QStringLiteral("def"));
    paint(edit);
    return tile;
}

void showInput(CommentTextEdit &edit)
{
    edit.setMinHeight(0);
    edit.setMaxHeight(400);
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
}

} // namespace

class TestCommentTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void handlersAreRegistered();
    void sendKeys_data();
    void sendKeys();
    void heightLimits_data();
    void heightLimits();
    void tallTextScrollsAtTheLimit();
    void caretSkipsTiles_data();
    void caretSkipsTiles();
    void tilesFollowTheirCharacters();
    void goneTileTakesNoRoom();
    void separatorSpansTheDocument();
    void placeholder_data();
    void placeholder();
    void clearAllKeepsTheUploadCounter();
};

void TestCommentTextEdit::handlersAreRegistered()
{
    CommentTextEdit edit;
    QAbstractTextDocumentLayout *layout = edit.document()->documentLayout();
    QCOMPARE(layout->handlerForObject(AttachObjectType),
             static_cast<QTextObjectInterface *>(edit.attachHandler()));
    QCOMPARE(layout->handlerForObject(LineObjectType),
             static_cast<QTextObjectInterface *>(edit.lineHandler()));
    QObject *handler = edit.attachHandler();
    QVERIFY(handler->qt_metacast("QTextObjectInterface"));
    QVERIFY(handler->qt_metacast("org.qt-project.Qt.QTextObjectInterface"));
    QVERIFY(static_cast<QObject *>(edit.lineHandler())
                ->qt_metacast("org.qt-project.Qt.QTextObjectInterface"));
    QCOMPARE(edit.document()->documentMargin(), 0.0);
    QCOMPARE(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(edit.sendKeys(), QKeySequence(QStringLiteral("Ctrl+Enter")));

    const QTextCharFormat line = AttachDocumentObjectLine::createFormat();
    QCOMPARE(line.objectType(), int(LineObjectType));
    QCOMPARE(line.intProperty(LineMarkProperty), int('_'));
    QWidget tile;
    const QTextCharFormat tileFormat = AttachDocumentObject::createFormat(&tile);
    QCOMPARE(tileFormat.objectType(), int(AttachObjectType));
    QCOMPARE(AttachDocumentObject::widgetOf(tileFormat), &tile);
    QCOMPARE(tileFormat.property(AttachWidgetProperty).value<QObject *>(), &tile);
    QVERIFY(!AttachDocumentObject::widgetOf(AttachDocumentObject::createFormat(nullptr)));
}

void TestCommentTextEdit::sendKeys_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("backTab");
    QTest::addColumn<int>("blocksAdded");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int pad = Qt::KeypadModifier;
    QTest::newRow("Enter: Return") << "Enter" << int(Qt::Key_Return) << none << true << false << 0;
    QTest::newRow("Enter: keypad Enter")
        << "Enter" << int(Qt::Key_Enter) << pad << true << false << 0;
    QTest::newRow("Return: Return")
        << "Return" << int(Qt::Key_Return) << none << true << false << 0;
    QTest::newRow("Enter: Shift+Return is a paragraph")
        << "Enter" << int(Qt::Key_Return) << shift << false << false << 1;
    QTest::newRow("Enter: Ctrl+Return to the base class")
        << "Enter" << int(Qt::Key_Return) << ctrl << false << false << 0;
    QTest::newRow("Ctrl+Enter: Ctrl+Return")
        << "Ctrl+Enter" << int(Qt::Key_Return) << ctrl << true << false << 0;
    QTest::newRow("Ctrl+Enter: Ctrl+keypad Enter")
        << "Ctrl+Enter" << int(Qt::Key_Enter) << (ctrl | pad) << true << false << 0;
    QTest::newRow("Ctrl+Enter: Return is a paragraph")
        << "Ctrl+Enter" << int(Qt::Key_Return) << none << false << false << 1;
    QTest::newRow("Ctrl+Enter: keypad Enter is a paragraph")
        << "Ctrl+Enter" << int(Qt::Key_Enter) << pad << false << false << 1;
    QTest::newRow("Ctrl+Enter: Shift+Return is a paragraph")
        << "Ctrl+Enter" << int(Qt::Key_Return) << shift << false << false << 1;
    QTest::newRow("Ctrl+Enter: Ctrl+Shift+Return unchanged")
        << "Ctrl+Enter" << int(Qt::Key_Return) << (ctrl | shift) << false << false << 0;
    QTest::newRow("Ctrl+Return: nothing sends")
        << "Ctrl+Return" << int(Qt::Key_Return) << ctrl << false << false << 0;
    QTest::newRow("Ctrl+Return: Return is a paragraph")
        << "Ctrl+Return" << int(Qt::Key_Return) << none << false << false << 1;
    QTest::newRow("Alt+S: Return is a paragraph")
        << "Alt+S" << int(Qt::Key_Return) << none << false << false << 1;
    QTest::newRow("Alt+S: Alt+S does not send")
        << "Alt+S" << int(Qt::Key_S) << int(Qt::AltModifier) << false << false << 0;
    QTest::newRow("Shift+Tab") << "Ctrl+Enter" << int(Qt::Key_Backtab) << shift << false << true
                               << 0;
    QTest::newRow("Ctrl+Shift+Tab to the base class")
        << "Ctrl+Enter" << int(Qt::Key_Backtab) << (ctrl | shift) << false << false << 0;
}

void TestCommentTextEdit::sendKeys()
{
    QFETCH(QString, sequence);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, sends);
    QFETCH(bool, backTab);
    QFETCH(int, blocksAdded);

    CommentTextEdit edit;
    edit.setSendKeySequence(QKeySequence(sequence));
    edit.setPlainText(QStringLiteral("hello"));
    edit.moveCursor(QTextCursor::End);
    QSignalSpy sent(&edit, &CommentTextEdit::editFinished);
    QSignalSpy back(&edit, &CommentTextEdit::backTabPressed);
    const int blocks = edit.document()->blockCount();
    QTest::keyClick(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sent.count(), sends ? 1 : 0);
    QCOMPARE(back.count(), backTab ? 1 : 0);
    QCOMPARE(edit.document()->blockCount() - blocks, blocksAdded);
    // A paragraph, never a line break inside one.
    QVERIFY(!edit.document()->toRawText().contains(QChar::LineSeparator));
}

void TestCommentTextEdit::heightLimits_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("expected"); // -1: the document's height

    QTest::newRow("grows with one line") << 0 << 1000 << 1 << -1;
    QTest::newRow("grows with five lines") << 0 << 1000 << 5 << -1;
    QTest::newRow("short text at the lower limit") << 100 << 1000 << 1 << 100;
    QTest::newRow("tall text at the upper limit") << 0 << 40 << 10 << 40;
    QTest::newRow("crossed limits, short text") << 60 << 40 << 1 << 60;
    QTest::newRow("crossed limits, tall text") << 60 << 40 << 20 << 60;
    QTest::newRow("no limits set")
        << CommentTextEdit::NoLimit << CommentTextEdit::NoLimit << 1 << CommentTextEdit::NoLimit;
    QTest::newRow("limits above the largest height")
        << CommentTextEdit::NoLimit + 10 << CommentTextEdit::NoLimit + 10 << 1
        << CommentTextEdit::NoLimit;
}

void TestCommentTextEdit::heightLimits()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, lines);
    QFETCH(int, expected);

    QWidget host;
    host.resize(300, 100);
    auto &edit = *new CommentTextEdit(&host);
    edit.resize(300, 50);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    edit.setMinHeight(minimum);
    edit.setMaxHeight(maximum);
    QVERIFY(edit.minimumTextHeight() <= CommentTextEdit::NoLimit);
    QVERIFY(edit.maximumTextHeight() <= CommentTextEdit::NoLimit);
    QSignalSpy heights(&edit, &CommentTextEdit::heightChanged);
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("line %1").arg(i);
    edit.setPlainText(text.join(QLatin1Char('\n')));
    const int documentHeight = int(edit.document()->documentLayout()->documentSize().height());
    if (expected == -1) {
        expected = documentHeight;
        QVERIFY(documentHeight >= lines * edit.fontMetrics().height());
    }
    // Qt reads the largest height as a minimum as "no minimum".
    if (expected != CommentTextEdit::NoLimit) {
        QCOMPARE(edit.height(), expected);
        QCOMPARE(edit.minimumHeight(), expected);
    }
    QCOMPARE(edit.maximumHeight(), expected);
    QVERIFY(!heights.isEmpty());
    QCOMPARE(heights.last().at(0).toInt(), expected);
    // Reported also when the height stays.
    heights.clear();
    edit.adjustSize();
    QCOMPARE(heights.count(), 1);
    QCOMPARE(heights.at(0).at(0).toInt(), expected);
}

void TestCommentTextEdit::tallTextScrollsAtTheLimit()
{
    CommentTextEdit edit;
    showInput(edit);
    edit.setMaxHeight(40);
    QStringList text;
    for (int i = 0; i < 30; ++i)
        text << QStringLiteral("line %1").arg(i);
    edit.setPlainText(text.join(QLatin1Char('\n')));
    edit.moveCursor(QTextCursor::End);
    edit.ensureCursorVisible();
    QCOMPARE(edit.height(), 40);
    QVERIFY(edit.verticalScrollBar()->value() > 0);
    QVERIFY(!edit.verticalScrollBar()->isVisible());
}

void TestCommentTextEdit::caretSkipsTiles_data()
{
    QTest::addColumn<QString>("above"); // typed at the start once the tile is laid out
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from"); // caret offset from the end of the first line
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text"); // the document afterwards, tile as '#'
    QTest::addColumn<bool>("tileShown");

    const QString kept = QStringLiteral("abc\n#\ndef");
    QTest::newRow("Right above the tile goes behind it")
        << "" << int(Qt::Key_Right) << 0 << 2 << kept << true;
    QTest::newRow("Left behind the tile goes above it")
        << "" << int(Qt::Key_Left) << 2 << 0 << kept << true;
    QTest::newRow("Right elsewhere is a plain step")
        << "" << int(Qt::Key_Right) << -1 << 0 << kept << true;
    QTest::newRow("Delete above the tile removes its line")
        << "" << int(Qt::Key_Delete) << 0 << 0 << "abc\ndef" << false;
    QTest::newRow("Delete elsewhere is a plain delete")
        << "" << int(Qt::Key_Delete) << -1 << -1 << "ab\n#\ndef" << true;
    QTest::newRow("Right after typing above")
        << "xy" << int(Qt::Key_Right) << 0 << 2 << "xyabc\n#\ndef" << true;
    QTest::newRow("Delete after typing above")
        << "xy" << int(Qt::Key_Delete) << 0 << 0 << "xyabc\ndef" << false;
}

void TestCommentTextEdit::caretSkipsTiles()
{
    QFETCH(QString, above);
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(bool, tileShown);

    CommentTextEdit edit;
    showInput(edit);
    Tile *tile = lineTileLine(edit);
    QCOMPARE(edit.attachHandler()->positions.value(tile), 4);
    QVERIFY(tile->isVisible());
    if (!above.isEmpty()) {
        edit.moveCursor(QTextCursor::Start);
        QTest::keyClicks(&edit, above);
    }
    const int lineEnd = 3 + above.size();
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(lineEnd + from);
    edit.setTextCursor(cursor);
    QTest::keyClick(&edit, Qt::Key(key));
    paint(edit);
    QCOMPARE(edit.textCursor().position(), lineEnd + to);
    QString shown = edit.toPlainText();
    shown.replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
    QCOMPARE(shown, text);
    QCOMPARE(tile->isVisible(), tileShown);
    QCOMPARE(edit.attachHandler()->positions.value(tile),
             tileShown ? int(shown.indexOf(QLatin1Char('#'))) : int(AttachDocumentObject::Removed));
}

void TestCommentTextEdit::tilesFollowTheirCharacters()
{
    CommentTextEdit edit;
    showInput(edit);
    Tile *first = lineTileLine(edit);
    edit.moveCursor(QTextCursor::End);
    Tile *second = insertTile(edit, QSize(80, 30));
    paint(edit);
    AttachDocumentObject *handler = edit.attachHandler();
    QCOMPARE(handler->positions.value(second), 10);
    QVERIFY(second->isVisible());
    // Each tile sits where the layout put its character.
    const QTextBlock tileBlock = edit.document()->findBlock(4);
    const QRectF blockRect = edit.document()->documentLayout()->blockBoundingRect(tileBlock);
    QCOMPARE(first->y(), int(blockRect.top()));

    // A format change over a tile keeps it.
    QTextCursor all(edit.document());
    all.select(QTextCursor::Document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    all.mergeCharFormat(bold);
    QVERIFY(first->isVisible());
    QCOMPARE(handler->positions.value(first), 4);

    // Deleting the tile's line hides the tile; undo shows it again.
    QTextCursor line = edit.textCursor();
    line.setPosition(3);
    line.setPosition(5, QTextCursor::KeepAnchor);
    edit.setTextCursor(line);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(first->isHidden());
    QCOMPARE(handler->positions.value(first), int(AttachDocumentObject::Removed));
    QVERIFY(second->isVisible());
    edit.undo();
    paint(edit);
    QVERIFY(first->isVisible());
    QCOMPARE(handler->positions.value(first), 4);

    // Removing text that holds both tiles hides both.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QVERIFY(first->isHidden());
    QVERIFY(second->isHidden());
    QCOMPARE(handler->positions.value(first), int(AttachDocumentObject::Removed));
    QCOMPARE(handler->positions.value(second), int(AttachDocumentObject::Removed));
    edit.undo();
    paint(edit);
    QVERIFY(first->isVisible());
    QVERIFY(second->isVisible());
}

void TestCommentTextEdit::goneTileTakesNoRoom()
{
    CommentTextEdit edit;
    showInput(edit);
    Tile *tile = lineTileLine(edit);
    const QTextCharFormat format = AttachDocumentObject::createFormat(tile);
    QCOMPARE(edit.attachHandler()->intrinsicSize(edit.document(), 4, format), QSizeF(120, 40));
    delete tile;
    QVERIFY(edit.attachHandler()->positions.isEmpty());
    QCOMPARE(edit.attachHandler()->intrinsicSize(edit.document(), 4, format), QSizeF(0, 0));
    QVERIFY(edit.attachHandler()->positions.isEmpty());
    paint(edit); // draws nothing, breaks nothing
    // Keys and removals with no tile recorded are plain edits.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(edit.document()->isEmpty());
}

void TestCommentTextEdit::separatorSpansTheDocument()
{
    CommentTextEdit edit;
    showInput(edit);
    edit.setPlainText(QStringLiteral("above"));
    edit.moveCursor(QTextCursor::End);
    edit.insertSeparatorLine();
    QCOMPARE(edit.document()->blockCount(), 3);
    const QTextBlock line = edit.document()->findBlockByNumber(1);
    QCOMPARE(line.text(), QString(QChar::ObjectReplacementCharacter));
    QCOMPARE(line.begin().fragment().charFormat().objectType(), int(LineObjectType));
    // The text after the separator is plain text again.
    QCOMPARE(edit.document()->lastBlock().charFormat().objectType(), 0);
    const QSizeF size = edit.lineHandler()->intrinsicSize(edit.document(), line.position(),
                                                          line.begin().fragment().charFormat());
    QCOMPARE(size, QSizeF(edit.document()->textWidth(), 2 * baseFontPixelSize));
    QCOMPARE(int(edit.document()->textWidth()), edit.viewport()->width());

    keepArtefact(edit, QStringLiteral("separator"));
    const QImage image = render(edit.viewport());
    const QRectF rect = edit.document()->documentLayout()->blockBoundingRect(line);
    // Two rows of light grey across the whole width, near the band's middle.
    const QColor grey(Qt::lightGray);
    QList<int> rows;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
        if (near(image.pixelColor(image.width() / 2, y), grey))
            rows << y;
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), rows.at(0) + 1);
    QVERIFY(qAbs(rows.at(1) - (rect.top() + baseFontPixelSize)) <= 3);
    for (int y : rows)
        for (int x = 0; x < edit.viewport()->width(); ++x)
            QVERIFY2(near(image.pixelColor(x, y), grey), qPrintable(QString::number(x)));
    QCOMPARE(rect.height(), 2.0 * baseFontPixelSize);

    // One undo step takes the whole separator back.
    edit.undo();
    QCOMPARE(edit.toPlainText(), QStringLiteral("above"));
}

void TestCommentTextEdit::placeholder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("qtPlaceholder");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("empty input") << ""
                                 << "" << false << true;
    QTest::newRow("text") << "x"
                          << "" << false << false;
    QTest::newRow("separator only") << ""
                                    << "" << true << false;
    QTest::newRow("Qt's own placeholder set") << ""
                                              << "Write here" << false << false;
}

void TestCommentTextEdit::placeholder()
{
    QFETCH(QString, text);
    QFETCH(QString, qtPlaceholder);
    QFETCH(bool, separator);
    QFETCH(bool, drawn);

    CommentTextEdit edit;
    showInput(edit);
    const QColor colour(0xd0, 0x10, 0x10);
    edit.setPlaceholder(QStringLiteral("Write a comment"), true, colour);
    edit.setPlaceholderText(qtPlaceholder);
    edit.setPlainText(text);
    if (separator)
        edit.insertSeparatorLine();
    const QImage image = render(&edit);
    int hits = 0;
    for (int y = 0; y < qMin(image.height(), 2 * baseFontPixelSize); ++y)
        for (int x = 0; x < qMin(image.width(), 200); ++x)
            hits += near(image.pixelColor(x, y), colour, 40) ? 1 : 0;
    QCOMPARE(hits > 0, drawn);
    if (drawn) {
        keepArtefact(image, QStringLiteral("placeholder"));
        const QFont font = edit.placeholderFont();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.weight(), 50);
        QVERIFY(font.italic());
    }
}

void TestCommentTextEdit::clearAllKeepsTheUploadCounter()
{
    Input edit;
    showInput(edit);
    QPointer<Tile> tile = lineTileLine(edit);
    edit.attachCounter = 3;
    edit.inlineAttachments.insert(3, AttachInfo(QStringLiteral("/tmp/a.png"), nullptr));

    // The base class's clear leaves the tile (hidden) and the records.
    edit.clear();
    QVERIFY(tile);
    QVERIFY(tile->isHidden());
    QCOMPARE(edit.inlineAttachments.size(), 1);
    edit.undo(); // nothing to undo after a clear

    QPointer<Tile> second = lineTileLine(edit);
    QCOMPARE(edit.attachHandler()->positions.size(), 2);
    QSignalSpy typed(&edit, &CommentTextEdit::textEditedByUser);
    edit.clearAll();
    QVERIFY(typed.isEmpty());
    QVERIFY(!tile);
    QVERIFY(edit.attachHandler()->positions.isEmpty());
    QVERIFY(!second);
    QVERIFY(edit.inlineAttachments.isEmpty());
    QVERIFY(edit.document()->isEmpty());
    QCOMPARE(edit.attachCounter, 3);
    QVERIFY(edit.updatesEnabled());

    // The handlers still work on the emptied document.
    Tile *again = lineTileLine(edit);
    QVERIFY(again->isVisible());
}

QTEST_MAIN(TestCommentTextEdit)
#include "tst_commenttextedit.moc"
