// End to end on the test display: xdotool presses keys through XTEST, the
// input hook reports them, the hot-key field captures the combination, and
// the captured text registers as a hot key that fires on the same keys.
#include "widgetfixtures.h"

#include "core/globalhotkey.h"
#include "settings/keysequenceeditfocused.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

const QString kXdotool = QStringLiteral("/usr/bin/xdotool");
constexpr int kWaitMs = 10000;

bool press(const QString &keys)
{
    return QProcess::execute(kXdotool, {QStringLiteral("key"), keys}) == 0;
}

QStringList reports(const QSignalSpy &spy)
{
    QStringList list;
    for (const QList<QVariant> &arguments : spy)
        list << arguments.first().toString();
    return list;
}

bool reported(const QSignalSpy &spy, const QString &combination)
{
    return reports(spy).contains(combination);
}

} // namespace

class TestHotKeyCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captureAndFire_data();
    void captureAndFire();
    void escapeCancels();
    void cleanupTestCase();

private:
    QWidget *m_window = nullptr;
    KeySequenceEditFocused *m_field = nullptr;
    QLineEdit *m_other = nullptr;
};

void TestHotKeyCapture::initTestCase()
{
    if (!haveScreens(1, "the test display"))
        return;
    QVERIFY(QFile::exists(kXdotool));
    setUpInterface(15);
    QSignalSpy started(UiohookWorker::instance(), &UiohookWorker::started);
    KeyMouseEventsTracker::instance()->start();
    QVERIFY(started.wait(kWaitMs));
}

void TestHotKeyCapture::init()
{
    m_window = new QWidget;
    m_window->setStyleSheet(appStyleSheet);
    auto *layout = new QVBoxLayout(m_window);
    m_field = new KeySequenceEditFocused(m_window);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_field);
    layout->addWidget(m_other);
    m_window->resize(px300, px100);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_field->setFocus(Qt::MouseFocusReason);
    QVERIFY(m_field->isCapturing());
}

void TestHotKeyCapture::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestHotKeyCapture::captureAndFire_data()
{
    QTest::addColumn<QString>("keys"); // as xdotool names them
    QTest::addColumn<QString>("reportedAs"); // by the input hook
    QTest::addColumn<QString>("text"); // shown in the field, "" when refused
    QTest::addColumn<QKeySequence>("sequence");

    QTest::newRow("Ctrl and Shift")
        << "ctrl+shift+k"
        << "CTRL+SHIFT+K"
        << "Ctrl+Shift+K" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
    QTest::newRow("Super is Meta") << "super+k"
                                   << "SUPER+K"
                                   << "Meta+K" << QKeySequence(Qt::META | Qt::Key_K);
    // xdotool holds the Alt modifier as well when it presses the right Alt.
    QTest::newRow("right Alt is AltGr")
        << "Alt_R+F5"
        << "ALT+ALTGR+F5"
        << "Alt+AltGr+F5" << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::ALT | Qt::Key_F5);
    QTest::newRow("Page Up is refused") << "ctrl+Prior"
                                        << "CTRL+PAGEUP"
                                        << "" << QKeySequence();
}

void TestHotKeyCapture::captureAndFire()
{
    QFETCH(QString, keys);
    QFETCH(QString, reportedAs);
    QFETCH(QString, text);
    QFETCH(QKeySequence, sequence);

    QSignalSpy hook(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::keyPressed);
    if (text.isEmpty()) {
        QTest::ignoreMessage(
            QtInfoMsg,
            qPrintable("KeySequenceEditFocused: not usable as a hot key: " + reportedAs));
    }
    QVERIFY(press(keys));
    QTRY_VERIFY2_WITH_TIMEOUT(reported(hook, reportedAs), qPrintable(reports(hook).join(' ')),
                              kWaitMs);
    keepArtefact(*m_window, QString("field-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    if (text.isEmpty()) {
        QCOMPARE(m_field->text(), KeySequenceEditFocused::prompt());
        QVERIFY(m_field->keySequence().isEmpty());
        QVERIFY(m_field->isCapturing());
        return;
    }
    QCOMPARE(m_field->text(), text);
    QCOMPARE(m_field->keySequence(), sequence);

    // What the field shows is what the settings register.
    m_other->setFocus(Qt::MouseFocusReason);
    QVERIFY(!m_field->isCapturing());
    GlobalHotKey hotKey;
    QVERIFY(hotKey.setShortcut(m_field->text().toUpper()));
    QSignalSpy fired(&hotKey, &GlobalHotKey::activated);
    QVERIFY(press(keys));
    QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 1, kWaitMs);
    QCOMPARE(m_field->text(), text); // not capturing any more
}

// Escape goes to the field as a Qt key press; the hook's report of it is
// left alone.
void TestHotKeyCapture::escapeCancels()
{
    m_other->setFocus(Qt::MouseFocusReason);
    m_field->setKeySequence(QKeySequence(Qt::ALT | Qt::Key_F7));
    m_field->setFocus(Qt::MouseFocusReason);
    QSignalSpy hook(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::keyPressed);
    QVERIFY(press("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_field->isCapturing(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(reported(hook, "ESC"), kWaitMs);
    QCOMPARE(m_field->text(), QStringLiteral("Alt+F7"));
    QCOMPARE(m_field->keySequence(), QKeySequence(Qt::ALT | Qt::Key_F7));
    QVERIFY(!m_field->hasFocus());
}

void TestHotKeyCapture::cleanupTestCase()
{
    KeyMouseEventsTracker::instance()->stopUiohookWorker();
}

QTEST_MAIN(TestHotKeyCapture)
#include "tst_hotkeycapture.moc"
