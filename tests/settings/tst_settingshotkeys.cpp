// The hot-key rows of the settings page on the test display: xdotool types
// through XTEST, the input hook reports the keys, the row's editor records
// them, and the new sequence fires its hot key.
#include "../mainwindow/formfixture.h"
#include "testneeds.h"

#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "settings/keysequenceeditfocused.h"
#include "settings/settingsform.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using namespace FormFixture;

namespace {

const QString kTest = QStringLiteral("tst_settingshotkeys");
const QString kXdotool = QStringLiteral("/usr/bin/xdotool");
constexpr int kWaitMs = 10000;

bool press(const QString &keys)
{
    return QProcess::execute(kXdotool, {QStringLiteral("key"), keys}) == 0;
}

Settings *settings()
{
    return Globals::instance().settings();
}

} // namespace

class TestSettingsHotkeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordAndFire();
    void anotherRowsKeyIsRecordedNotFired();

private:
    // Clicks the editor and waits until it records.
    bool startEditing(KeySequenceEditFocused *edit);

    std::unique_ptr<SettingsForm> m_page;
};

void TestSettingsHotkeys::initTestCase()
{
    TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb")
                  && !QGuiApplication::screens().isEmpty(),
              "the test display");
    TAVO_NEED(QFile::exists(kXdotool), "xdotool");
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    registerFonts();
    useFontPixelSize(15);
    QSettings().setValue(QStringLiteral("AppSettings/scaleFactor"), 100);
    QVERIFY(settings());
    QSignalSpy started(UiohookWorker::instance(), &UiohookWorker::started);
    KeyMouseEventsTracker::instance()->start();
    QVERIFY(started.wait(kWaitMs));
}

void TestSettingsHotkeys::init()
{
    m_page = std::make_unique<SettingsForm>();
    m_page->resize(800, 758);
    m_page->show();
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
}

void TestSettingsHotkeys::cleanup()
{
    m_page.reset();
}

bool TestSettingsHotkeys::startEditing(KeySequenceEditFocused *edit)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    return QTest::qWaitFor([edit] { return edit->isCapturing(); }, kWaitMs);
}

void TestSettingsHotkeys::recordAndFire()
{
    auto *edit = child<KeySequenceEditFocused>(*m_page, "screenshotsKeySequenceEdit");
    auto *status = child<QLabel>(*m_page, "screenshotsKeyErrorLabel");
    QVERIFY(startEditing(edit));
    keepPicture(*m_page, kTest, "recording");
    QVERIFY(press(QStringLiteral("ctrl+shift+g")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->isHotkeyEditing(), kWaitMs);
    keepPicture(*m_page, kTest, "recorded");
    const QKeySequence expected(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    QCOMPARE(settings()->screenshotsManagerKeySequence(), expected);
    QCOMPARE(edit->text(), QStringLiteral("Ctrl+Shift+G"));
    QCOMPARE(status->text(), QStringLiteral("Ok"));

    QSignalSpy fired(settings()->screenshotsManagerHotKey(), &GlobalHotKey::activated);
    QVERIFY(press(QStringLiteral("ctrl+shift+g")));
    QVERIFY(fired.wait(kWaitMs));
}

// While a row is edited, the screenshot hot key is released: pressing it
// is recorded by the editor, which refuses it as the other row's.
void TestSettingsHotkeys::anotherRowsKeyIsRecordedNotFired()
{
    const QKeySequence before = settings()->showMainWindowSequence();
    const QKeySequence screenshot = settings()->captureFrameKeySequence();
    QCOMPARE(screenshot, QKeySequence(Qt::ALT | Qt::Key_1));
    auto *edit = child<KeySequenceEditFocused>(*m_page, "openTheAppKeySequenceEdit");
    QSignalSpy screenshots(settings()->captureFrameHotKey(), &GlobalHotKey::activated);
    QVERIFY(startEditing(edit));
    QVERIFY(press(QStringLiteral("alt+1")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_page->isHotkeyEditing(), kWaitMs);
    QTest::qWait(50); // the row's layout follows the longer status text
    keepPicture(*m_page, kTest, "refused");
    auto *refusedStatus = child<QLabel>(*m_page, "openTheAppErrorLabel");
    QVERIFY(refusedStatus->width() >= refusedStatus->sizeHint().width());
    QCOMPARE(screenshots.count(), 0);
    QCOMPARE(settings()->showMainWindowSequence(), before);
    QCOMPARE(edit->text(), GlobalHotKey::textFromSequence(before));
    QCOMPARE(child<QLabel>(*m_page, "openTheAppErrorLabel")->text(),
             QStringLiteral("Can't set hotkey"));
    QCOMPARE(child<QLabel>(*m_page, "captureFrameKeyErrorLabel")->text(), QStringLiteral("Ok"));

    // The edit is over: the same keys take screenshots again.
    QVERIFY(press(QStringLiteral("alt+1")));
    QVERIFY(screenshots.wait(kWaitMs));
}

QTEST_MAIN(TestSettingsHotkeys)
#include "tst_settingshotkeys.moc"
