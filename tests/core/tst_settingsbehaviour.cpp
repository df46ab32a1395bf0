#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

const Settings::Defaults kMetrics {12, 96}; // sizes at an 18-pixel font

} // namespace

// Hot keys, setter kinds, uploads and the interface scale of Settings.
class TestSettingsBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SettingsFixture::setIdentity(); }
    void init() { fixture.reset(); }
    void cleanup();
    void hotKeysRegisterInLoadOrder();
    void hotKeySetter_data();
    void hotKeySetter();
    void metaHotKeyFires();
    void setterModes_data();
    void setterModes();
    void uploadNeedsUploader();
    void uploadGoesToTheNewRequest();
    void scaleForDpi_data();
    void scaleForDpi();
    void startupScaleFactor();
    void deferredStartupScale();
    void changeSignals();

private:
    Settings *create() { return fixture.create(kMetrics); }

    SettingsFixture fixture;
};

void TestSettingsBehaviour::cleanup()
{
    fixture.destroy();
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
}

void TestSettingsBehaviour::hotKeysRegisterInLoadOrder()
{
    const Settings *s = create();
    QCOMPARE(s->failedHotKeysCount(), 0);
    QVERIFY(s->isWindowWithChatHotKeySet());
    for (bool set : {s->isStartStopHotKeySet(), s->isCaptureFrameHotKeySet(),
                     s->isScreenshotsManagerHotKeySet(), s->isVideoRecordHotKeySet(),
                     s->isShowMainWindowHotKeySet()})
        QVERIFY(set);
    QCOMPARE(s->startStopHotKey()->shortcut(), QStringLiteral("CTRL+ALT+W"));
    QCOMPARE(s->captureFrameHotKey()->shortcut(), QStringLiteral("ALT+1"));
    QCOMPARE(s->screenshotsManagerHotKey()->shortcut(), QStringLiteral("ALT+R"));
    QCOMPARE(s->videoRecordHotKey()->shortcut(), QStringLiteral("CTRL+SHIFT+`"));
    QCOMPARE(s->showMainWindowHotKey()->shortcut(), QStringLiteral("CTRL+ALT+1"));
    QCOMPARE(s->startStopHotKey()->parent(), QCoreApplication::instance());
    QCOMPARE(GlobalHotKey::registeredShortcuts().size(), 5);
    QCOMPARE(actionTexts(),
             QStringList({"Start/Stop CTRL+ALT+W", "Make screenshot ALT+1",
                          "Capture video CTRL+SHIFT+`", "Show main window CTRL+ALT+1"}));
}

void TestSettingsBehaviour::hotKeySetter_data()
{
    QTest::addColumn<int>("command"); // 0 start/stop, 1 capture, 2 manager, 3 video, 4 main
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("hotKeyText"); // the hot key's text afterwards
    QTest::addColumn<int>("changedAction"); // index in actionTexts(), -1 none
    QTest::addColumn<QString>("actionText");
    QTest::newRow("new sequence") << 1 << QKeySequence("Alt+2") << true << "ALT+2" << 1
                                  << "Make screenshot ALT+2";
    QTest::newRow("held by another command")
        << 1 << QKeySequence("Alt+R") << false << "ALT+1" << -1 << "";
    QTest::newRow("non-ASCII key")
        << 1 << QKeySequence(Qt::ALT | Qt::Key_Eacute) << false << "ALT+1" << -1 << "";
    QTest::newRow("empty") << 1 << QKeySequence() << false << "ALT+1" << -1 << "";
    QTest::newRow("same sequence again")
        << 1 << QKeySequence("Alt+1") << true << "ALT+1" << 1 << "Make screenshot ALT+1";
    QTest::newRow("start/stop") << 0 << QKeySequence("Ctrl+Shift+S") << true << "CTRL+SHIFT+S" << 0
                                << "Start/Stop CTRL+SHIFT+S";
    QTest::newRow("video record") << 3 << QKeySequence("Ctrl+Shift+V") << true << "CTRL+SHIFT+V"
                                  << 2 << "Capture video CTRL+SHIFT+V";
    QTest::newRow("main window") << 4 << QKeySequence("Meta+M") << true << "META+M" << 3
                                 << "Show main window META+M";
    QTest::newRow("AltGr") << 1 << QKeySequence(int(Qt::GroupSwitchModifier) | Qt::Key_X) << true
                           << "ALTGR+X" << 1 << "Make screenshot ALTGR+X";
    QTest::newRow("screenshots manager has no action")
        << 2 << QKeySequence("Alt+G") << true << "ALT+G" << -1 << "";
}

void TestSettingsBehaviour::hotKeySetter()
{
    QFETCH(int, command);
    QFETCH(QKeySequence, sequence);
    QFETCH(bool, accepted);
    QFETCH(QString, hotKeyText);
    QFETCH(int, changedAction);
    QFETCH(QString, actionText);
    Settings *s = create();
    s->setUploadEnabled(true);
    const QStringList before = actionTexts();
    const std::function<void(const QKeySequence &)> setters[]
        = {[s](const QKeySequence &k) { s->setStartStopKeySequence(k); },
           [s](const QKeySequence &k) { s->setCaptureFrameKeySequence(k); },
           [s](const QKeySequence &k) { s->setScreenshotsManagerKeySequence(k); },
           [s](const QKeySequence &k) { s->setVideoRecordKeySequence(k); },
           [s](const QKeySequence &k) {
               s->setShowMainWindowSequence(k);
           }};
    GlobalHotKey *const hotKeys[]
        = {s->startStopHotKey(), s->captureFrameHotKey(), s->screenshotsManagerHotKey(),
           s->videoRecordHotKey(), s->showMainWindowHotKey()};
    const QKeySequence previous = command == 1 ? s->captureFrameKeySequence() : QKeySequence();

    QSignalSpy updated(s, &Settings::hotkeysUpdated);
    setters[command](sequence);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(FakeUploader::sent.size(), accepted ? 1 : 0);
    QCOMPARE(hotKeys[command]->shortcut(), hotKeyText);
    QVERIFY(hotKeys[command]->isRegistered()); // a refusal keeps the old registration
    QCOMPARE(s->failedHotKeysCount(), accepted ? 0 : 1);
    if (!accepted)
        QCOMPARE(s->captureFrameKeySequence(), previous);
    QStringList expected = before;
    if (changedAction >= 0)
        expected[changedAction] = actionText;
    QCOMPARE(actionTexts(), expected);
}

void TestSettingsBehaviour::metaHotKeyFires()
{
    Settings *s = create();
    s->setStartStopKeySequence(QKeySequence("Meta+S"));
    QVERIFY(s->isStartStopHotKeySet());
    QSignalSpy activated(s->startStopHotKey(), &GlobalHotKey::activated);
    GlobalHotKey::dispatchKeyPress(QStringLiteral("SUPER+S"));
    QCOMPARE(activated.count(), 1);
}

void TestSettingsBehaviour::setterModes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<bool>("writesFile");
    QTest::newRow("show what I type: upload") << 0 << 1 << false;
    QTest::newRow("rectangle colour: upload") << 1 << 1 << false;
    QTest::newRow("text size: upload") << 2 << 1 << false;
    QTest::newRow("send comment: upload") << 3 << 1 << false;
    QTest::newRow("painter tool: upload") << 4 << 1 << false;
    QTest::newRow("floating panel: upload") << 5 << 1 << false;
    QTest::newRow("frame rate: save") << 6 << 0 << true;
    QTest::newRow("capture method: save") << 7 << 0 << true;
    QTest::newRow("hardware encoding: save") << 8 << 0 << true;
    QTest::newRow("recording folder: keep") << 9 << 0 << false;
    QTest::newRow("to tray: keep") << 10 << 0 << false;
    QTest::newRow("painter tool enabled: keep") << 11 << 0 << false;
    QTest::newRow("chat sequence: nothing") << 12 << 0 << false;
}

void TestSettingsBehaviour::setterModes()
{
    QFETCH(int, row);
    QFETCH(int, uploads);
    QFETCH(bool, writesFile);
    Settings *s = create();
    s->save();
    s->setUploadEnabled(true);
    const QByteArray fileBefore = settingsFileBytes();
    const std::function<void()> setters[]
        = {[s] { s->setShowWhatItypeOnVideo(false); },
           [s] { s->setRectangleColor(Qt::blue); },
           [s] { s->setTextSize(31); },
           [s] { s->setSendCommentKeySequence(QKeySequence("Ctrl+S")); },
           [s] { s->setAutoSelectPainterTool(2); },
           [s] { s->setShowFloatingPanel(false); },
           [s] { s->setVideorecMaxFPS(30); },
           [s] { s->setScreenCaptureMethod(1); },
           [s] { s->setAllowHardwareAcceleratedVideoEncoding(true); },
           [s] { s->setRecordingDir(QStringLiteral("/tmp/v")); },
           [s] { s->setLaunchToTray(false); },
           [s] { s->setAutoSelectPainterToolEnabled(true); },
           [s] {
               s->setWindowWithChatKeySequence(QKeySequence("Ctrl+Alt+Z"));
           }};
    setters[row]();
    QCOMPARE(FakeUploader::sent.size(), uploads);
    QCOMPARE(settingsFileBytes() != fileBefore, writesFile);
    QCOMPARE(keyText(s->windowWithChatKeySequence()), QStringLiteral("Ctrl+Alt+Q"));
}

void TestSettingsBehaviour::uploadNeedsUploader()
{
    Settings *s = create();
    s->setUploaderFactory({});
    s->setUploadEnabled(true);
    QVERIFY(!s->isUploadEnabled());
    s->setRectangleColor(Qt::green); // nothing to send through, nothing breaks

    s->setUploaderFactory([](Settings *o) { return std::make_unique<FakeUploader>(o); });
    s->setUploadEnabled(true);
    s->setUploadEnabled(true);
    QVERIFY(s->isUploadEnabled());
    QCOMPARE(FakeUploader::created, 1);
    s->setUploadEnabled(false);
    QVERIFY(!s->isUploadEnabled());
    QCOMPARE(FakeUploader::destroyed, 1);
    s->setRectangleColor(Qt::red);
    QVERIFY(FakeUploader::sent.isEmpty());
}

void TestSettingsBehaviour::uploadGoesToTheNewRequest()
{
    Settings *s = create();
    s->setUploadEnabled(true);
    s->setRectangleColor(Qt::green);
    // Enabled again later, a new request sends the current values.
    s->setUploadEnabled(false);
    s->setRectangleColor(Qt::blue);
    s->setUploadEnabled(true);
    s->uploadToServer();
    QCOMPARE(FakeUploader::created, 2);
    QCOMPARE(FakeUploader::sent, QList<QColor>({QColor(Qt::green), QColor(Qt::blue)}));
}

void TestSettingsBehaviour::scaleForDpi_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("scale");
    QTest::newRow("96") << 96.0 << 100;
    QTest::newRow("tie 100/125") << 112.5 << 100;
    QTest::newRow("125") << 125.0 << 125;
    QTest::newRow("tie 125/150") << 137.5 << 125;
    QTest::newRow("140") << 140.0 << 150;
    QTest::newRow("tie 150/200") << 175.0 << 150;
    QTest::newRow("240") << 240.0 << 250;
    QTest::newRow("400") << 400.0 << 300;
    QTest::newRow("0") << 0.0 << 100;
}

void TestSettingsBehaviour::scaleForDpi()
{
    QFETCH(double, dpi);
    QFETCH(int, scale);
    QCOMPARE(Settings::scaleForDpi(dpi), scale);
    QCOMPARE(Settings::scaleTable(), QList<int>({100, 125, 150, 200, 250, 300}));
    QCOMPARE(Settings::videorecFpsChoices(), QList<int>({15, 30, 60}));
}

void TestSettingsBehaviour::startupScaleFactor()
{
    const int computed = Settings::scaleForDpi(qApp->primaryScreen()->physicalDotsPerInch());
    QCOMPARE(Settings::defaultScaleFactor(), computed);
    QTest::ignoreMessage(QtInfoMsg,
                         qPrintable(QStringLiteral("Calculating default default scale factor "
                                                   "on first start %1")
                                        .arg(computed)));
    QCOMPARE(Settings::startupScaleFactor(), computed);
    QCOMPARE(QSettings().value("AppSettings/scaleFactor").toInt(), computed); // written
    QSettings().setValue("AppSettings/scaleFactor", 250);
    QCOMPARE(Settings::startupScaleFactor(), 250); // read again on every call
    // A value that would overflow the font resolution or make the font
    // thousands of pixels high is kept within the scale table.
    for (const int stored : {2147483647, 100000, 301}) {
        QSettings().setValue("AppSettings/scaleFactor", stored);
        QCOMPARE(Settings::startupScaleFactor(), computed);
    }
    QSettings().setValue("AppSettings/scaleFactor", 0);
    QCOMPARE(Settings::startupScaleFactor(), 100);
}

// A first start keeps its computed scale in the hub until the first page:
// every reader of the process sees it, the file gets it once.
void TestSettingsBehaviour::deferredStartupScale()
{
    const QString key = QStringLiteral("AppSettings/scaleFactor");
    Globals &hub = Globals::instance();
    QSettings().remove(key);
    const int computed = Settings::defaultScaleFactor();
    QTest::ignoreMessage(QtInfoMsg,
                         qPrintable(QStringLiteral("Calculating default default scale factor "
                                                   "on first start %1")
                                        .arg(computed)));
    QCOMPARE(Settings::startupScaleFactor(true), computed);
    QVERIFY(!QSettings().contains(key));
    QCOMPARE(hub.unsavedStartupScale(), computed);

    // Not the screen's scale, so that the readers are told apart from it.
    hub.setUnsavedStartupScale(computed == 150 ? 200 : 150);
    const int kept = hub.unsavedStartupScale();
    QCOMPARE(Settings::startupScaleFactor(), kept); // not computed again
    QVERIFY(!QSettings().contains(key));
    QCOMPARE(create()->scaleFactor(), kept);
    Settings::storeStartupScaleFactor();
    QCOMPARE(QSettings().value(key).toInt(), kept);
    QCOMPARE(hub.unsavedStartupScale(), 0);
    Settings::storeStartupScaleFactor(); // nothing left to write
    QCOMPARE(QSettings().value(key).toInt(), kept);

    // A scale the file got meanwhile (the settings saved) wins.
    QSettings().setValue(key, 250);
    hub.setUnsavedStartupScale(125);
    {
        QSettings store;
        Settings::storeStartupScaleFactor(store);
    }
    QCOMPARE(QSettings().value(key).toInt(), 250);
    QCOMPARE(hub.unsavedStartupScale(), 0);
}

void TestSettingsBehaviour::changeSignals()
{
    Settings *s = create();
    QSignalSpy continuous(s, &Settings::allowContinuousRecordChanged);
    s->setAllowContinuousRecord(true);
    s->setAllowContinuousRecord(true);
    s->setAllowContinuousRecord(false);
    QCOMPARE(continuous.count(), 2);
    QSignalSpy tracking(s, &Settings::showTimeTrackingElementsChanged);
    s->setShowTimeTrackingElements(true);
    s->setShowTimeTrackingElements(false);
    QCOMPARE(tracking.count(), 1);
}

QTEST_MAIN(TestSettingsBehaviour)
#include "tst_settingsbehaviour.moc"
