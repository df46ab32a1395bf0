// The hot-key field with the input hook's reports played in through the
// tracker's signal: capture, Escape, focus rules and what the field reads.
#include "widgetfixtures.h"

#include "core/globals.h"
#include "core/settings.h"
#include "settings/keysequenceeditfocused.h"
#include "tracking/keymouseeventstracker.h"

#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

const QString kGrey = QStringLiteral("color: gray; background: white;");
const QString kBlack = QStringLiteral("color: black; background: white;");

// Takes every key press that reaches it, so the test sees which keys the
// field let travel on.
class KeyCatcher : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

} // namespace

class TestKeySequenceEditFocused : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void capture_data();
    void capture();
    void selectionIsDropped();
    void sizes();

private:
    KeyCatcher *m_window = nullptr;
    KeySequenceEditFocused *m_field = nullptr;
    QLineEdit *m_other = nullptr;
};

void TestKeySequenceEditFocused::initTestCase()
{
    setUpInterface(15);
    QCOMPARE(Globals::instance().settings()->scaleFactor(), 100);
}

void TestKeySequenceEditFocused::init()
{
    m_window = new KeyCatcher;
    auto *layout = new QVBoxLayout(m_window);
    m_field = new KeySequenceEditFocused(m_window);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_field);
    layout->addWidget(m_other);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_other->setFocus();
}

void TestKeySequenceEditFocused::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

// Steps: "set:<portable text>", "focus", "unfocus", "hook:<hook text>",
// "esc", "key:<letter>".
void TestKeySequenceEditFocused::capture_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("logged");

    const QString prompt = KeySequenceEditFocused::prompt();
    QTest::newRow("focus shows the prompt")
        << "set:Ctrl+Alt+K focus" << prompt << kGrey << QKeySequence("Ctrl+Alt+K") << true << "";
    QTest::newRow("escape restores the previous")
        << "set:Ctrl+Alt+K focus esc"
        << "Ctrl+Alt+K" << kBlack << QKeySequence("Ctrl+Alt+K") << false << "";
    QTest::newRow("escape without a sequence leaves the prompt in black")
        << "focus esc" << prompt << kBlack << QKeySequence() << false << "";
    QTest::newRow("captured first sequence keeps the focus")
        << "focus hook:CTRL+SHIFT+K"
        << "Ctrl+Shift+K" << kBlack << QKeySequence("Ctrl+Shift+K") << true << "";
    QTest::newRow("escape after a capture shows the prompt again")
        << "focus hook:CTRL+SHIFT+K esc" << prompt << kGrey << QKeySequence("Ctrl+Shift+K") << true
        << "";
    QTest::newRow("second escape ends with the capture kept")
        << "focus hook:CTRL+SHIFT+K esc esc" << prompt << kBlack << QKeySequence("Ctrl+Shift+K")
        << false << "";
    QTest::newRow("the next capture replaces the first")
        << "focus hook:CTRL+SHIFT+K hook:ALT+F5"
        << "Alt+F5" << kBlack << QKeySequence("Alt+F5") << true << "";
    QTest::newRow("a capture over a set sequence leaves the field")
        << "set:Ctrl+1 focus hook:ALT+F5"
        << "Alt+F5" << kBlack << QKeySequence("Alt+F5") << false << "";
    QTest::newRow("Esc in any case is left to the field")
        << "set:Ctrl+1 focus hook:ESC hook:CTRL+ESC hook:esc" << prompt << kGrey
        << QKeySequence("Ctrl+1") << true << "";
    QTest::newRow("reports without focus change nothing")
        << "set:Ctrl+K hook:ALT+X"
        << "Ctrl+K" << kBlack << QKeySequence("Ctrl+K") << false << "";
    QTest::newRow("reports after focus out change nothing")
        << "focus unfocus hook:ALT+X" << prompt << kBlack << QKeySequence() << false << "";
    QTest::newRow("a typed letter does not show")
        << "focus key:A" << prompt << kGrey << QKeySequence() << true << "";
    QTest::newRow("focus out restores the previous")
        << "set:Alt+2 focus unfocus"
        << "Alt+2" << kBlack << QKeySequence("Alt+2") << false << "";
    QTest::newRow("SUPER is Meta")
        << "focus hook:SUPER hook:SUPER+K"
        << "Meta+K" << kBlack << QKeySequence(Qt::META | Qt::Key_K) << true << "";
    QTest::newRow("ALTGR is the group switch")
        << "focus hook:CTRL+ALTGR+F5"
        << "Ctrl+AltGr+F5" << kBlack
        << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::CTRL | Qt::Key_F5) << true << "";
    QTest::newRow("a modifier alone is no capture")
        << "focus hook:CTRL hook:CTRL+SHIFT" << prompt << kGrey << QKeySequence() << true << "";
    QTest::newRow("an unreadable combination is refused and logged")
        << "focus hook:CTRL+PAGEUP" << prompt << kGrey << QKeySequence() << true
        << "KeySequenceEditFocused: not usable as a hot key: CTRL+PAGEUP";
}

void TestKeySequenceEditFocused::capture()
{
    QFETCH(QString, steps);
    QFETCH(QString, text);
    QFETCH(QString, style);
    QFETCH(QKeySequence, sequence);
    QFETCH(bool, focused);
    QFETCH(QString, logged);

    if (!logged.isEmpty())
        QTest::ignoreMessage(QtInfoMsg, qPrintable(logged));
    KeyMouseEventsTracker *tracker = KeyMouseEventsTracker::instance();
    for (const QString &step : steps.split(' ')) {
        const QString argument = step.section(':', 1);
        if (step.startsWith("set:")) {
            m_field->setKeySequence(QKeySequence(argument));
        } else if (step == "focus") {
            m_field->setFocus(Qt::MouseFocusReason);
            QVERIFY(m_field->isCapturing());
            QVERIFY(m_field->isReadOnly());
        } else if (step == "unfocus") {
            m_other->setFocus(Qt::MouseFocusReason);
        } else if (step.startsWith("hook:")) {
            emit tracker->keyPressed(argument);
        } else if (step == "esc") {
            QTest::keyClick(m_field, Qt::Key_Escape);
        } else if (step.startsWith("key:")) {
            QTest::keyClick(m_field, argument.at(0).toLatin1());
            // Not taken: the key travels on to the parent.
            QCOMPARE(m_window->keys.last(), int(argument.at(0).unicode()));
        }
    }
    QCOMPARE(m_field->text(), text);
    QCOMPARE(m_field->styleSheet(), style);
    QCOMPARE(m_field->keySequence(), sequence);
    QCOMPARE(m_field->hasFocus(), focused);
    QCOMPARE(m_field->isCapturing(), focused);
    QCOMPARE(m_field->isReadOnly(), focused);
    if (steps.contains("focus"))
        QCOMPARE(m_field->alignment(), Qt::AlignCenter);
}

void TestKeySequenceEditFocused::selectionIsDropped()
{
    m_field->setKeySequence(QKeySequence("Ctrl+Shift+S"));
    m_field->setSelection(0, 4);
    QVERIFY(!m_field->hasSelectedText());
    m_field->selectAll();
    QVERIFY(!m_field->hasSelectedText());
    QTest::mousePress(m_field, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    QMouseEvent move(QEvent::MouseMove, QPoint(m_field->width() - 2, 5), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_field, &move);
    QTest::mouseRelease(m_field, Qt::LeftButton, Qt::NoModifier, QPoint(m_field->width() - 2, 5));
    QVERIFY(!m_field->hasSelectedText());
}

void TestKeySequenceEditFocused::sizes()
{
    const QSize prompt
        = m_field->fontMetrics().size(Qt::TextSingleLine, KeySequenceEditFocused::prompt());
    QCOMPARE(m_field->minimumWidth(), qRound(prompt.width() * 1.25));
    QCOMPARE(m_field->minimumHeight(), 32);
    QCOMPARE(m_field->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(m_field->cursor().shape(), Qt::IBeamCursor);
}

QTEST_MAIN(TestKeySequenceEditFocused)
#include "tst_keysequenceeditfocused.moc"
