#include "core/autostart.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "settingsfixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

using Getter = std::function<QVariant(const Settings &)>;

const std::map<QString, Getter> &getters()
{
    static const std::map<QString, Getter> table = {
        {"launchOnStartup",
         [](const Settings &s) {
             return s.launchOnStartup();
         }},
        {"launchToTray",
         [](const Settings &s) {
             return s.launchToTray();
         }},
        {"minimizeToTray",
         [](const Settings &s) {
             return s.minimizeToTray();
         }},
        {"closeToTray",
         [](const Settings &s) {
             return s.closeToTray();
         }},
        {"defaultScale",
         [](const Settings &s) {
             return s.defaultScale();
         }},
        {"scaleFactor",
         [](const Settings &s) {
             return s.scaleFactor();
         }},
        {"recordingDir",
         [](const Settings &s) {
             return s.recordingDir();
         }},
        {"recordingFrame",
         [](const Settings &s) {
             return s.recordingFrame();
         }},
        {"recordingControlsPosition",
         [](const Settings &s) {
             return s.recordingControlsPosition();
         }},
        {"showMainWindowSequence",
         [](const Settings &s) {
             return keyText(s.showMainWindowSequence());
         }},
        {"videoRecordKeySequence",
         [](const Settings &s) {
             return keyText(s.videoRecordKeySequence());
         }},
        {"captureFrameKeySequence",
         [](const Settings &s) {
             return keyText(s.captureFrameKeySequence());
         }},
        {"screenshotsManagerKeySequence",
         [](const Settings &s) {
             return keyText(s.screenshotsManagerKeySequence());
         }},
        {"showWhatItypeOnVideo",
         [](const Settings &s) {
             return s.showWhatItypeOnVideo();
         }},
        {"showLastSelectedArea",
         [](const Settings &s) {
             return s.showLastSelectedArea();
         }},
        {"effectOnVideo",
         [](const Settings &s) {
             return s.effectOnVideo();
         }},
        {"videorecMaxFPS",
         [](const Settings &s) {
             return s.videorecMaxFPS();
         }},
        {"screenCaptureMethod",
         [](const Settings &s) {
             return s.screenCaptureMethod();
         }},
        {"allowHardwareAcceleratedVideoEncoding",
         [](const Settings &s) {
             return s.allowHardwareAcceleratedVideoEncoding();
         }},
        {"startStopKeySequence",
         [](const Settings &s) {
             return keyText(s.startStopKeySequence());
         }},
        {"windowWithChatKeySequence",
         [](const Settings &s) {
             return keyText(s.windowWithChatKeySequence());
         }},
        {"sendCommentKeySequence",
         [](const Settings &s) {
             return keyText(s.sendCommentKeySequence());
         }},
        {"showFloatingPanel",
         [](const Settings &s) {
             return s.showFloatingPanel();
         }},
        {"showHintAboutApp",
         [](const Settings &s) {
             return s.showHintAboutApp();
         }},
        {"showTimeTrackingElements",
         [](const Settings &s) {
             return s.showTimeTrackingElements();
         }},
        {"useAudioDevice",
         [](const Settings &s) {
             return s.useAudioDevice();
         }},
        {"useSystemAudioDevice",
         [](const Settings &s) {
             return s.useSystemAudioDevice();
         }},
        {"galleryVisibleAfterScreenshot",
         [](const Settings &s) {
             return s.galleryVisibleAfterScreenshot();
         }},
        {"lastAudioDevice",
         [](const Settings &s) {
             return s.lastAudioDevice();
         }},
        {"skipVideoTimer",
         [](const Settings &s) {
             return s.skipVideoTimer();
         }},
        {"screenGalleryGeometry",
         [](const Settings &s) {
             return s.screenGalleryGeometry();
         }},
        {"screenshotThumbsSize",
         [](const Settings &s) {
             return s.screenshotThumbsSize();
         }},
        {"rectangleColor",
         [](const Settings &s) {
             return s.rectangleColor();
         }},
        {"rectangleLineWidth",
         [](const Settings &s) {
             return s.rectangleLineWidth();
         }},
        {"arrowColor",
         [](const Settings &s) {
             return s.arrowColor();
         }},
        {"arrowLineWidth",
         [](const Settings &s) {
             return s.arrowLineWidth();
         }},
        {"textColor",
         [](const Settings &s) {
             return s.textColor();
         }},
        {"textSize",
         [](const Settings &s) {
             return s.textSize();
         }},
        {"lineColor",
         [](const Settings &s) {
             return s.lineColor();
         }},
        {"lineWidth",
         [](const Settings &s) {
             return s.lineWidth();
         }},
        {"polylineColor",
         [](const Settings &s) {
             return s.polylineColor();
         }},
        {"polylineWidth",
         [](const Settings &s) {
             return s.polylineWidth();
         }},
        {"autoSelectPainterToolEnabled",
         [](const Settings &s) {
             return s.autoSelectPainterToolEnabled();
         }},
        {"autoSelectPainterTool",
         [](const Settings &s) {
             return s.autoSelectPainterTool();
         }},
        {"separateChatTrayIcon",
         [](const Settings &s) {
             return s.separateChatTrayIcon();
         }},
        {"showChannelsArchive",
         [](const Settings &s) {
             return s.showChannelsArchive();
         }},
        {"unreadsIncludeMutedChats",
         [](const Settings &s) {
             return s.unreadsIncludeMutedChats();
         }},
        {"allowContinuousRecord",
         [](const Settings &s) {
             return s.allowContinuousRecord();
         }},
    };
    return table;
}

const Settings::Defaults kMetrics {12, 96}; // sizes at a 18-pixel font

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultsOfEmptyStore_data();
    void defaultsOfEmptyStore();
    void loadFromStore_data();
    void loadFromStore();
    void sharedSequenceGoesToEarlierCommand();
    void saveWritesEveryKey();
    void saveAndLoadRoundTrip();
    void launchOnStartupFollowsAutostart();
    void uninstallingNeitherLoadsNorSaves();

private:
    Settings *create(const Settings::Defaults &metrics = kMetrics)
    {
        return fixture.create(metrics);
    }
    static void writeStore(const QVariantMap &values) { SettingsFixture::writeStore(values); }

    SettingsFixture fixture;
    std::unique_ptr<Settings> &settings = fixture.settings;
};

void TestSettings::initTestCase()
{
    SettingsFixture::setIdentity();
}

void TestSettings::init()
{
    fixture.reset();
}

void TestSettings::cleanup()
{
    fixture.destroy();
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
}

void TestSettings::defaultsOfEmptyStore_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    const QColor red(0xFF, 0, 0);
    const QList<QPair<const char *, QVariant>> rows = {
        {"launchOnStartup", true},
        {"launchToTray", true},
        {"minimizeToTray", true},
        {"closeToTray", true},
        {"defaultScale", true},
        {"scaleFactor", 100},
        {"recordingDir", desktopFolderPath()},
        {"recordingFrame", QRect(100, 100, 100, 100)},
        {"recordingControlsPosition", 3},
        {"showMainWindowSequence", "Ctrl+Alt+1"},
        {"videoRecordKeySequence", "Ctrl+Shift+`"},
        {"captureFrameKeySequence", "Alt+1"},
        {"screenshotsManagerKeySequence", "Alt+R"},
        {"showWhatItypeOnVideo", true},
        {"showLastSelectedArea", true},
        {"effectOnVideo", 0},
        {"videorecMaxFPS", 60},
        {"screenCaptureMethod", 0},
        {"allowHardwareAcceleratedVideoEncoding", false},
        {"startStopKeySequence", "Ctrl+Alt+W"},
        {"windowWithChatKeySequence", "Ctrl+Alt+Q"},
        {"sendCommentKeySequence", "Ctrl+Enter"},
        {"showFloatingPanel", true},
        {"showHintAboutApp", true},
        {"showTimeTrackingElements", true},
        {"useAudioDevice", false},
        {"useSystemAudioDevice", false},
        {"galleryVisibleAfterScreenshot", 1},
        {"lastAudioDevice", QString()},
        {"skipVideoTimer", 0},
        {"screenGalleryGeometry", QRect()},
        {"screenshotThumbsSize", kMetrics.thumbsSize},
        {"rectangleColor", red},
        {"rectangleLineWidth", kMetrics.toolSize},
        {"arrowColor", red},
        {"arrowLineWidth", kMetrics.toolSize},
        {"textColor", red},
        {"textSize", kMetrics.toolSize},
        {"lineColor", red},
        {"lineWidth", kMetrics.toolSize},
        {"polylineColor", red},
        {"polylineWidth", kMetrics.toolSize},
        {"autoSelectPainterToolEnabled", false},
        {"autoSelectPainterTool", 0},
        {"separateChatTrayIcon", false},
        {"showChannelsArchive", true},
        {"unreadsIncludeMutedChats", false},
        {"allowContinuousRecord", false},
    };
    QCOMPARE(size_t(rows.size()), getters().size()); // every value has a row
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromLatin1(row.first) << row.second;
}

void TestSettings::defaultsOfEmptyStore()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    const Settings *s = create();
    QCOMPARE(getters().at(key)(*s), expected);
}

void TestSettings::loadFromStore_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("blank recording folder")
        << QVariantMap {{"recordingDir", "   "}} << "recordingDir" << QVariant(desktopFolderPath());
    QTest::newRow("recording folder") << QVariantMap {{"recordingDir", "/data/videos"}}
                                      << "recordingDir" << QVariant("/data/videos");
    QTest::newRow("scale above the table") << QVariantMap {{"scaleFactor", 400}} << "scaleFactor"
                                           << QVariant(Settings::defaultScaleFactor());
    // Numbers of a damaged or hand-edited file stay within what the program
    // can use.
    QTest::newRow("scale 0") << QVariantMap {{"scaleFactor", 0}} << "scaleFactor" << QVariant(100);
    QTest::newRow("negative scale")
        << QVariantMap {{"scaleFactor", -5}} << "scaleFactor" << QVariant(100);
    QTest::newRow("largest integer scale")
        << QVariantMap {{"scaleFactor", 2147483647}} << "scaleFactor"
        << QVariant(Settings::defaultScaleFactor());
    QTest::newRow("controls corner beyond the last")
        << QVariantMap {{"recordingControlsPosition", 4}} << "recordingControlsPosition"
        << QVariant(3);
    QTest::newRow("negative controls corner") << QVariantMap {{"recordingControlsPosition", -1}}
                                              << "recordingControlsPosition" << QVariant(3);
    QTest::newRow("controls corner in range") << QVariantMap {{"recordingControlsPosition", 0}}
                                              << "recordingControlsPosition" << QVariant(0);
    QTest::newRow("unknown video effect")
        << QVariantMap {{"effectOnVideo", 4}} << "effectOnVideo" << QVariant(0);
    QTest::newRow("frame rate beyond the choices")
        << QVariantMap {{"videorecMaxFPS", 100000}} << "videorecMaxFPS" << QVariant(60);
    QTest::newRow("frame rate between the choices")
        << QVariantMap {{"videorecMaxFPS", 20}} << "videorecMaxFPS" << QVariant(60);
    QTest::newRow("frame rate choice")
        << QVariantMap {{"videorecMaxFPS", 15}} << "videorecMaxFPS" << QVariant(15);
    QTest::newRow("unknown capture method")
        << QVariantMap {{"screenCaptureMethod", 2}} << "screenCaptureMethod" << QVariant(0);
    QTest::newRow("capture method as text that is no number")
        << QVariantMap {{"screenCaptureMethod", "many"}} << "screenCaptureMethod" << QVariant(0);
    QTest::newRow("unknown gallery mode") << QVariantMap {{"galleryVisibleAfterScreenshot", 5}}
                                          << "galleryVisibleAfterScreenshot" << QVariant(1);
    QTest::newRow("largest integer tile size")
        << QVariantMap {{"screenshotThumbsSize", 2147483647}} << "screenshotThumbsSize"
        << QVariant(kMetrics.thumbsSize);
    QTest::newRow("negative tile size") << QVariantMap {{"screenshotThumbsSize", -80}}
                                        << "screenshotThumbsSize" << QVariant(kMetrics.thumbsSize);
    QTest::newRow("zero tile size") << QVariantMap {{"screenshotThumbsSize", 0}}
                                    << "screenshotThumbsSize" << QVariant(kMetrics.thumbsSize);
    QTest::newRow("large tile size")
        << QVariantMap {{"screenshotThumbsSize", 600}} << "screenshotThumbsSize" << QVariant(600);
    QTest::newRow("countdown choice beyond the last")
        << QVariantMap {{"skipVideoTimer", 4}} << "skipVideoTimer" << QVariant(0);
    QTest::newRow("drawing mode beyond the last")
        << QVariantMap {{"autoSelectPainterTool", 7}} << "autoSelectPainterTool" << QVariant(0);
    QTest::newRow("last drawing mode")
        << QVariantMap {{"autoSelectPainterTool", 6}} << "autoSelectPainterTool" << QVariant(6);
    QTest::newRow("colour with high bits")
        << QVariantMap {{"DrawerSettings/rectangleColor", 0x7F12AB34}} << "rectangleColor"
        << QVariant(QColor(0x12, 0xAB, 0x34));
    QTest::newRow("text size") << QVariantMap {{"DrawerSettings/textSize", 22}} << "textSize"
                               << QVariant(22);
    QTest::newRow("microphone without device")
        << QVariantMap {{"useAudioDevice", true}} << "useAudioDevice" << QVariant(false);
    QTest::newRow("microphone with empty device")
        << QVariantMap {{"useAudioDevice", true}, {"lastAudioDevice", ""}} << "useAudioDevice"
        << QVariant(false);
    QTest::newRow("system audio with empty device")
        << QVariantMap {{"useSystemAudioDevice", true}, {"lastAudioDevice", ""}}
        << "useSystemAudioDevice" << QVariant(false);
    QTest::newRow("microphone with device")
        << QVariantMap {{"useAudioDevice", true}, {"lastAudioDevice", "Mic"}} << "useAudioDevice"
        << QVariant(true);
    QTest::newRow("chat sequence is not read")
        << QVariantMap {{"windowWithChatKeySequence", "Ctrl+Alt+Z"}} << "windowWithChatKeySequence"
        << QVariant("Ctrl+Alt+Q");
    QTest::newRow("empty send-comment sequence")
        << QVariantMap {{"sendCommentKeySequence", ""}} << "sendCommentKeySequence"
        << QVariant("Ctrl+Enter");
    QTest::newRow("send-comment sequence") << QVariantMap {{"sendCommentKeySequence", "Ctrl+S"}}
                                           << "sendCommentKeySequence" << QVariant("Ctrl+S");
    QTest::newRow("start/stop sequence as text")
        << QVariantMap {{"startStopKeySequence", "Ctrl+Alt+K"}} << "startStopKeySequence"
        << QVariant("Ctrl+Alt+K");
    QTest::newRow("start/stop sequence as value")
        << QVariantMap {{"startStopKeySequence", QKeySequence("Meta+K")}} << "startStopKeySequence"
        << QVariant("Meta+K");
    QTest::newRow("empty start/stop sequence") << QVariantMap {{"startStopKeySequence", ""}}
                                               << "startStopKeySequence" << QVariant("Ctrl+Alt+W");
    QTest::newRow("floating panel off")
        << QVariantMap {{"showFloatingPanel", false}} << "showFloatingPanel" << QVariant(false);
    QTest::newRow("frame rate") << QVariantMap {{"videorecMaxFPS", 30}} << "videorecMaxFPS"
                                << QVariant(30);
    QTest::newRow("gallery geometry") << QVariantMap {{"screenGalleryGeometry", QRect(1, 2, 3, 4)}}
                                      << "screenGalleryGeometry" << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("recording frame") << QVariantMap {{"recordingFrame", QRect(5, 6, 700, 800)}}
                                     << "recordingFrame" << QVariant(QRect(5, 6, 700, 800));
    QTest::newRow("to tray off") << QVariantMap {{"launchToTray", false}} << "launchToTray"
                                 << QVariant(false);
}

void TestSettings::loadFromStore()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    writeStore(stored);
    const Settings *s = create();
    QCOMPARE(getters().at(key)(*s), expected);
}

void TestSettings::sharedSequenceGoesToEarlierCommand()
{
    // Video record is loaded before capture frame and takes ALT+1 first.
    writeStore({{"videoRecordKeySequence", "Alt+1"}});
    const QStringList actionsBefore = actionTexts();
    const Settings *s = create();
    QVERIFY(s->isVideoRecordHotKeySet());
    QVERIFY(!s->isCaptureFrameHotKeySet());
    QCOMPARE(s->failedHotKeysCount(), 1);
    QCOMPARE(keyText(s->videoRecordKeySequence()), QStringLiteral("Alt+1"));
    QVERIFY(s->captureFrameKeySequence().isEmpty()); // nothing held before
    QVERIFY(!s->captureFrameHotKey()->isRegistered());
    QCOMPARE(Globals::instance().actions()->captureVideoAction()->text(),
             QStringLiteral("Capture video ALT+1"));
    QCOMPARE(Globals::instance().actions()->screenshotAction()->text(), actionsBefore.at(1));
}

void TestSettings::saveWritesEveryKey()
{
    writeStore({{"uiScaleFactor", 150}, {"DrawerSettings/arrowColor", 0x12FF8040}});
    Settings *s = create();
    s->setAllowContinuousRecord(true);
    s->save();
    SettingsWriter::shared().flush();
    QSettings store;
    store.beginGroup(QStringLiteral("AppSettings"));
    QStringList keys = store.allKeys();
    keys.sort();
    QStringList expected = {"launchOnStartup",
                            "launchToTray",
                            "minimizeToTray",
                            "closeToTray",
                            "recordingDir",
                            "recordingFrame",
                            "startStopKeySequence",
                            "captureFrameKeySequence",
                            "screenshotsManagerKeySequence",
                            "videoRecordKeySequence",
                            "showWhatItypeOnVideo",
                            "showLastSelectedArea",
                            "effectOnVideo",
                            "videorecMaxFPS",
                            "screenCaptureMethod",
                            "allowHardwareAcceleratedVideoEncoding",
                            "allowMovingVideorecFrame",
                            "showMainWindowSequence",
                            "recordingControlsPosition",
                            "windowWithChatKeySequence",
                            "sendCommentKeySequence",
                            "galleryVisibleAfterScreenshot",
                            "lastAudioDevice",
                            "useAudioDevice",
                            "useSystemAudioDevice",
                            "skipVideoTimer",
                            "screenGalleryGeometry",
                            "screenshotThumbsSize",
                            "defaultScale",
                            "scaleFactor",
                            "autoSelectPainterToolEnabled",
                            "autoSelectPainterTool",
                            "separateChatTrayIcon",
                            "showTimeTrackingElements",
                            "showFloatingPanel",
                            "showHintAboutApp"};
    for (const char *tool : {"rectangle", "arrow", "text", "line", "polyline"})
        expected << QStringLiteral("DrawerSettings/%1Color").arg(QLatin1String(tool));
    expected << "DrawerSettings/rectangleLineWidth"
             << "DrawerSettings/arrowLineWidth"
             << "DrawerSettings/textSize"
             << "DrawerSettings/lineWidth"
             << "DrawerSettings/polylineWidth";
    expected.sort();
    QCOMPARE(keys, expected); // no uiScaleFactor, showChannelsArchive, allowContinuousRecord
    QCOMPARE(store.value("DrawerSettings/arrowColor").toInt(), 0xFF8040);
    QCOMPARE(store.value("DrawerSettings/rectangleColor").toInt(), 0xFF0000);
    QCOMPARE(store.value("separateChatTrayIcon").toBool(), false);
}

void TestSettings::saveAndLoadRoundTrip()
{
    Settings *s = create();
    s->setLaunchToTray(false);
    s->setScaleFactor(150);
    s->setRecordingDir(QStringLiteral("/srv/rec"));
    s->setRecordingFrame(QRect(7, 8, 640, 480));
    s->setStartStopKeySequence(QKeySequence("Ctrl+Alt+K"));
    s->setShowMainWindowSequence(QKeySequence("Meta+1"));
    s->setSendCommentKeySequence(QKeySequence("Ctrl+Return"));
    s->setLineColor(QColor(1, 2, 3, 40));
    s->setPolylineWidth(7);
    s->setLastAudioDevice(QStringLiteral("USB Mic"));
    s->setUseAudioDevice(true);
    s->setScreenGalleryGeometry(QRect(10, 20, 300, 400));
    Globals::instance().setAllowMovingVideorecFrame(false);
    settings.reset(); // saves
    Globals::instance().setAllowMovingVideorecFrame(true);

    const Settings *loaded = create();
    QVERIFY(!loaded->launchToTray());
    QCOMPARE(loaded->scaleFactor(), 150);
    QCOMPARE(loaded->recordingDir(), QStringLiteral("/srv/rec"));
    QCOMPARE(loaded->recordingFrame(), QRect(7, 8, 640, 480));
    QCOMPARE(keyText(loaded->startStopKeySequence()), QStringLiteral("Ctrl+Alt+K"));
    QCOMPARE(keyText(loaded->showMainWindowSequence()), QStringLiteral("Meta+1"));
    QCOMPARE(keyText(loaded->sendCommentKeySequence()), QStringLiteral("Ctrl+Return"));
    QCOMPARE(loaded->lineColor(), QColor(1, 2, 3)); // opaque
    QCOMPARE(loaded->polylineWidth(), 7);
    QVERIFY(loaded->useAudioDevice());
    QCOMPARE(loaded->screenGalleryGeometry(), QRect(10, 20, 300, 400));
    QVERIFY(!Globals::instance().allowMovingVideorecFrame()); // handed to the hub
}

void TestSettings::launchOnStartupFollowsAutostart()
{
    const QString entry = Autostart::folder() + QStringLiteral("Tavo_app.desktop");
    QFile::remove(entry);
    Settings *s = create();
    QVERIFY(QFile::exists(entry)); // every load writes or removes it
    s->setLaunchOnStartup(false);
    QVERIFY(!QFile::exists(entry));
    settings.reset();
    create();
    QVERIFY(!QFile::exists(entry)); // loaded as stored: off
}

void TestSettings::uninstallingNeitherLoadsNorSaves()
{
    writeStore({{"launchToTray", false}});
    const QByteArray before = settingsFileBytes();
    Globals::instance().setUninstalling(true);
    Settings *s = create();
    QVERIFY(s->launchToTray()); // not loaded
    QCOMPARE(s->failedHotKeysCount(), 5);
    QVERIFY(GlobalHotKey::registeredShortcuts().isEmpty());
    QVERIFY(!QFile::exists(Autostart::folder() + QStringLiteral("Tavo_app.desktop")));
    s->setRecordingDir(QStringLiteral("/nowhere"));
    settings.reset();
    QCOMPARE(settingsFileBytes(), before);
    Globals::instance().setUninstalling(false);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
