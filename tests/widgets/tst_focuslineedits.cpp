// The three focus line edits: the frame-side field that grabs the keyboard
// while editing, the sign-in field with a note on its border and the field
// that keeps its text selected.
#include "widgetfixtures.h"

#include "widgets/lineeditnote.h"
#include "widgets/lineeditwithfocusgrab.h"
#include "widgets/lineeditwithfocusselection.h"

#include <QClipboard>
#include <QSignalSpy>

#include <memory>

using namespace WidgetFixtures;

namespace {

// The pixels where two pictures of the same size differ.
QRect differingPixels(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

QStringList texts(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list << arguments.first().toString();
    return list;
}

} // namespace

class TestFocusLineEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void grabEditing_data();
    void grabEditing();
    void grabStyleFollowsEditing();
    void grabReleasedOnHide();
    void grabReleasedOnDestruction();

    void noteStyleSheet_data();
    void noteStyleSheet();
    void notePainting_data();
    void notePainting();

    void selectionKeptWhole_data();
    void selectionKeptWhole();
};

void TestFocusLineEdits::initTestCase()
{
    setUpInterface(15);
    QCOMPARE(LineEditWithFocusGrab::minimumValue(), 10);
}

// Every row: the field shows `shown`, is pressed (inside or not), the user
// types `typed` (with `modifiers` held), and the owner finishes editing.
void TestFocusLineEdits::grabEditing_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("pressInside");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("valueWhileTyping");
    QTest::addColumn<QString>("finalText");
    QTest::addColumn<QStringList>("restoredSignals");

    const int none = Qt::NoModifier;
    QTest::newRow("7999 is kept") << "120" << true << "7999" << none << 7999 << "7999"
                                  << QStringList();
    QTest::newRow("the minimum is kept")
        << "120" << true << "10" << none << 10 << "10" << QStringList();
    QTest::newRow("0 restores the previous")
        << "120" << true << "0" << none << 10 << "120" << QStringList {"120"};
    QTest::newRow("8000 restores the previous")
        << "120" << true << "8000" << none << 10 << "120" << QStringList {"120"};
    QTest::newRow("9999 restores the previous")
        << "120" << true << "9999" << none << 10 << "120" << QStringList {"120"};
    QTest::newRow("below the minimum restores")
        << "120" << true << "9" << none << 10 << "120" << QStringList {"120"};
    QTest::newRow("nothing typed restores")
        << "120" << true << "" << none << 120 << "120" << QStringList {"120"};
    QTest::newRow("an unusable shown number gives the minimum")
        << "9999" << true << "" << none << 10 << "10" << QStringList {"10"};
    QTest::newRow("an empty field and nothing typed")
        << "" << true << "" << none << 10 << "10" << QStringList {"10"};
    QTest::newRow("letters count as 0")
        << "120" << true << "ab" << none << 10 << "120" << QStringList {"120"};
    QTest::newRow("Ctrl types the bare digits")
        << "120" << true << "640" << int(Qt::ControlModifier) << 640 << "640" << QStringList();
    QTest::newRow("Shift and Alt type the bare digits")
        << "120" << true << "64" << int(Qt::ShiftModifier | Qt::AltModifier) << 64 << "64"
        << QStringList();
    QTest::newRow("a press outside starts nothing")
        << "120" << false << "" << none << 120 << "120" << QStringList();
}

void TestFocusLineEdits::grabEditing()
{
    QFETCH(QString, shown);
    QFETCH(bool, pressInside);
    QFETCH(QString, typed);
    QFETCH(int, modifiers);
    QFETCH(int, valueWhileTyping);
    QFETCH(QString, finalText);
    QFETCH(QStringList, restoredSignals);

    LineEditWithFocusGrab field;
    field.setText(shown);
    QSignalSpy clicked(&field, &LineEditWithFocusGrab::mouseClicked);
    const QPoint at = pressInside ? field.rect().center() : QPoint(field.width() + 5, 2);
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(field.isEditing(), pressInside);
    QCOMPARE(clicked.size(), pressInside ? 1 : 0);
    QCOMPARE(QWidget::keyboardGrabber() == &field, pressInside);
    if (pressInside)
        QCOMPARE(field.text(), QString());

    QTest::keyClicks(&field, typed, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(field.value(), valueWhileTyping);

    QSignalSpy edited(&field, &QLineEdit::textEdited);
    field.finishEditing();
    QCOMPARE(field.text(), finalText);
    QCOMPARE(texts(edited), restoredSignals);
    QVERIFY(!field.isEditing());
    QVERIFY(!field.hasSelectedText());
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
}

void TestFocusLineEdits::grabStyleFollowsEditing()
{
    LineEditWithFocusGrab field;
    field.setText("120");
    QVERIFY(field.styleSheet().contains("color: #ffffff;"));
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
    QVERIFY(field.styleSheet().contains("color: #fc7300;"));

    // Paste and undo are no shortcuts in the field: Ctrl is dropped.
    QApplication::clipboard()->setText("555");
    QTest::keyClicks(&field, "12");
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(field.text().startsWith("12") && !field.text().contains("555"),
             qPrintable(field.text()));

    field.finishEditing();
    QVERIFY(field.styleSheet().contains("color: #ffffff;"));
    QCOMPARE(field.width(), scaledPx(46));
    QCOMPARE(field.maxLength(), 4);
    QCOMPARE(field.focusPolicy(), Qt::ClickFocus);
}

// Hiding the editing field ends editing as finishEditing() does, so the
// keyboard is never kept by a field nobody sees.
void TestFocusLineEdits::grabReleasedOnHide()
{
    QWidget window;
    auto *field = new LineEditWithFocusGrab(&window);
    field->setText("300");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    QCOMPARE(QWidget::keyboardGrabber(), field);
    QTest::keyClicks(field, "0");

    QSignalSpy edited(field, &QLineEdit::textEdited);
    field->hide();
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    QVERIFY(!field->isEditing());
    QCOMPARE(field->text(), QStringLiteral("300"));
    QCOMPARE(texts(edited), QStringList {"300"});

    // Hiding the whole window does the same.
    field->show();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    QCOMPARE(QWidget::keyboardGrabber(), field);
    window.hide();
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
    QVERIFY(!field->isEditing());
}

void TestFocusLineEdits::grabReleasedOnDestruction()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto field = std::make_unique<LineEditWithFocusGrab>(&window);
    field->show();
    QTest::mouseClick(field.get(), Qt::LeftButton, Qt::NoModifier, field->rect().center());
    QCOMPARE(QWidget::keyboardGrabber(), field.get());
    field.reset();
    QCOMPARE(QWidget::keyboardGrabber(), nullptr);
}

void TestFocusLineEdits::noteStyleSheet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<QString>("styleSheet");

    QTest::newRow("empty, default border")
        << "" << QColor()
        << "border-color: #ff0000ff; color: #8ab9ff; background-color: #174588; "
           "border-radius: 3;";
    QTest::newRow("text, half-transparent border")
        << "anna@example.com" << QColor(0xb4, 0x08, 0x00, 0x80)
        << "border-color: #80b40800; color: #FFFFFF; background-color: #174588; "
           "border-radius: 3;";
}

void TestFocusLineEdits::noteStyleSheet()
{
    QFETCH(QString, text);
    QFETCH(QColor, border);
    QFETCH(QString, styleSheet);

    LineEditNote field;
    field.setText(text);
    if (border.isValid())
        field.setBorderColor(border);
    else
        field.updateStyleSheet();
    QCOMPARE(field.styleSheet(), styleSheet);
    QCOMPARE(field.alignment(), Qt::AlignCenter);
    QVERIFY(!field.testAttribute(Qt::WA_MacShowFocusRect));
}

// The note covers the border from x = noteEditPadding to its own end (or to
// the field's right edge) in the border's colour; an empty note adds nothing.
void TestFocusLineEdits::notePainting_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("reachesRightEdge");

    QTest::newRow("no note") << "" << false;
    QTest::newRow("short note") << "Wrong password" << false;
    QTest::newRow("long note is cut at the edge")
        << "This e-mail address is not registered with any company, check it again" << true;
}

void TestFocusLineEdits::notePainting()
{
    QFETCH(QString, note);
    QFETCH(bool, reachesRightEdge);

    QWidget window;
    window.setStyleSheet(appStyleSheet + "QWidget { background: #174588; }");
    auto *plain = new LineEditNote("anna@example.com", &window);
    auto *noted = new LineEditNote("anna@example.com", &window);
    for (LineEditNote *field : {plain, noted}) {
        field->setBorderColor(QColor(0xb4, 0x08, 0x00));
        field->setFixedSize(px250, px40);
        field->setFocusPolicy(Qt::NoFocus); // no cursor in the pictures
    }
    noted->move(0, px50);
    noted->setNote(note);
    // The typed text moves down while a note shows (the sign-in form's test
    // looks at that); here only the note's own pixels differ.
    plain->setTextMargins(noted->textMargins());
    window.resize(px300, px100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage without = plain->grab().toImage();
    const QImage with = noted->grab().toImage();
    keepArtefact(with, QString("note-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    const QRect changed = differingPixels(without, with);
    if (note.isEmpty()) {
        QVERIFY(changed.isNull());
        return;
    }
    QVERIFY(!changed.isNull());
    QVERIFY2(changed.left() >= noteEditPadding, qPrintable(QString::number(changed.left())));
    QVERIFY(changed.left() <= noteEditPadding + px10);
    // Across the top edge: from above half the font's height to above the
    // middle of the field.
    QVERIFY(changed.top() < noted->fontMetrics().height() / 2);
    QVERIFY(changed.bottom() < with.height() / 2);
    QCOMPARE(changed.right() >= with.width() - 2, reachesRightEdge);
    // The note is written in the border's colour (its small letters are
    // smoothed: near it).
    bool borderColoured = false;
    for (int x = changed.left(); x <= changed.right() && !borderColoured; ++x)
        for (int y = changed.top(); y <= changed.bottom() && !borderColoured; ++y)
            borderColoured = near(with.pixelColor(x, y), QColor(0xb4, 0x08, 0x00), 40);
    QVERIFY(borderColoured);
}

void TestFocusLineEdits::selectionKeptWhole_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("focus by mouse") << "focus";
    QTest::newRow("click in the middle") << "click";
    QTest::newRow("drag over a part") << "drag";
    QTest::newRow("double click on a word") << "double";
    QTest::newRow("click after focus") << "focus click";
}

void TestFocusLineEdits::selectionKeptWhole()
{
    QFETCH(QString, action);

    QWidget window;
    auto *field = new LineEditWithFocusSelection(&window);
    const QString link = QStringLiteral("https://tavo.example/s/Zx81 kq");
    field->setText(link);
    field->setFixedWidth(px300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->deselect();
    const QPoint middle = field->rect().center();
    const QPoint left(px10, middle.y());

    for (const QString &step : action.split(' ')) {
        if (step == "focus") {
            QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(field, &focusIn);
        } else if (step == "click") {
            QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, middle);
        } else if (step == "drag") {
            QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, left);
            QMouseEvent move(QEvent::MouseMove, middle, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(field, &move);
            QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, middle);
        } else if (step == "double") {
            // A real double click ends with a release, which QTest leaves out.
            QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, middle);
            QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, middle);
        }
    }
    QCOMPARE(field->selectedText(), link);
}

QTEST_MAIN(TestFocusLineEdits)
#include "tst_focuslineedits.moc"
