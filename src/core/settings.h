#pragma once

#include "core/globalhotkey.h"
#include "core/settingsuploader.h"

#include <QColor>
#include <QJsonArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSettings>
#include <QString>

#include <array>
#include <functional>
#include <memory>

// Interface metrics that defaults of Settings follow (their sizes at a
// 15-pixel font).
struct SettingsDefaults
{
    int toolSize = 10; // width of every annotation tool, text size
    int thumbsSize = 80; // screenshot thumbnails
};

// The user's application settings, group "AppSettings" of the settings file
// (the annotation tools in its subgroup "DrawerSettings"). Loaded when
// created and saved when destroyed (neither while uninstalling). A setter
// keeps the value in memory, keeps it and uploads the client settings, saves
// everything at once, or (the five hot-key sequences) re-registers the
// command's global hot key. GUI thread only.
class Settings : public QObject
{
    Q_OBJECT

public:
    using Defaults = SettingsDefaults;
    // Makes the uploader while uploading is enabled; parent is this object.
    using UploaderFactory = std::function<std::unique_ptr<SettingsUploader>(Settings *)>;

    explicit Settings(const Defaults &defaults = Defaults(), QObject *parent = nullptr);
    ~Settings() override;

    void load();
    void save();

    // Start-up and window behaviour.
    bool launchOnStartup() const { return m_launchOnStartup; }
    void setLaunchOnStartup(bool on);
    bool launchToTray() const { return m_launchToTray; }
    void setLaunchToTray(bool on) { m_launchToTray = on; }
    bool minimizeToTray() const { return m_minimizeToTray; }
    void setMinimizeToTray(bool on) { m_minimizeToTray = on; }
    bool closeToTray() const { return m_closeToTray; }
    void setCloseToTray(bool on) { m_closeToTray = on; }
    // A tray icon of its own for chats; no setting changes it.
    bool separateChatTrayIcon() const { return m_separateChatTrayIcon; }

    // Interface scale.
    bool defaultScale() const { return m_defaultScale; }
    void setDefaultScale(bool on) { m_defaultScale = on; }
    int scaleFactor() const { return m_scaleFactor; }
    // A value above the largest scale is replaced by defaultScaleFactor(),
    // one below the smallest by the smallest (boundedScale()).
    void setScaleFactor(int percent);
    static int boundedScale(int percent);
    static const QList<int> &scaleTable();
    // The scale that suits the primary screen's physical dots per inch.
    static int defaultScaleFactor();
    static int scaleForDpi(double dpi);
    // "scaleFactor" read straight from the file, within the scale table;
    // computed and written there when missing. With deferWrite, a value
    // computed now is kept in the hub instead (every reader of this process
    // sees it) until storeStartupScaleFactor() writes it: a first start then
    // does not wait for the disk before its first window.
    static int startupScaleFactor(bool deferWrite = false);
    // Writes a scale kept by startupScaleFactor(true), into store (which
    // syncs it) or at once; nothing when there is none.
    static void storeStartupScaleFactor(QSettings &store);
    static void storeStartupScaleFactor();

    // Recording.
    QString recordingDir() const { return m_recordingDir; }
    void setRecordingDir(const QString &dir) { m_recordingDir = dir; }
    QRect recordingFrame() const { return m_recordingFrame; }
    void setRecordingFrame(const QRect &frame) { m_recordingFrame = frame; }
    int recordingControlsPosition() const { return m_recordingControlsPosition; }
    void setRecordingControlsPosition(int position) { m_recordingControlsPosition = position; }
    bool showWhatItypeOnVideo() const { return m_showWhatItypeOnVideo; }
    void setShowWhatItypeOnVideo(bool on);
    bool showLastSelectedArea() const { return m_showLastSelectedArea; }
    void setShowLastSelectedArea(bool on);
    int effectOnVideo() const { return m_effectOnVideo; }
    void setEffectOnVideo(int effect);
    int videorecMaxFPS() const { return m_videorecMaxFPS; }
    void setVideorecMaxFPS(int fps);
    static QList<int> videorecFpsChoices();
    int screenCaptureMethod() const { return m_screenCaptureMethod; }
    void setScreenCaptureMethod(int method);
    bool allowHardwareAcceleratedVideoEncoding() const { return m_hardwareEncoding; }
    void setAllowHardwareAcceleratedVideoEncoding(bool on);
    bool useAudioDevice() const { return m_useAudioDevice; }
    void setUseAudioDevice(bool on);
    bool useSystemAudioDevice() const { return m_useSystemAudioDevice; }
    void setUseSystemAudioDevice(bool on) { m_useSystemAudioDevice = on; }
    QString lastAudioDevice() const { return m_lastAudioDevice; }
    void setLastAudioDevice(const QString &device) { m_lastAudioDevice = device; }
    int skipVideoTimer() const { return m_skipVideoTimer; }
    void setSkipVideoTimer(int value) { m_skipVideoTimer = value; }
    // Kept for the running process only.
    bool allowContinuousRecord() const { return m_allowContinuousRecord; }
    void setAllowContinuousRecord(bool on);

    // Gallery.
    int galleryVisibleAfterScreenshot() const { return m_galleryVisibleAfterScreenshot; }
    void setGalleryVisibleAfterScreenshot(int mode) { m_galleryVisibleAfterScreenshot = mode; }
    QRect screenGalleryGeometry() const { return m_screenGalleryGeometry; }
    void setScreenGalleryGeometry(const QRect &geometry) { m_screenGalleryGeometry = geometry; }
    int screenshotThumbsSize() const { return m_screenshotThumbsSize; }
    void setScreenshotThumbsSize(int size) { m_screenshotThumbsSize = size; }

    // Main window and tracking elements.
    bool showFloatingPanel() const { return m_showFloatingPanel; }
    void setShowFloatingPanel(bool on);
    bool showHintAboutApp() const { return m_showHintAboutApp; }
    void setShowHintAboutApp(bool on);
    bool showTimeTrackingElements() const { return m_showTimeTrackingElements; }
    void setShowTimeTrackingElements(bool on);
    bool showChannelsArchive() const { return m_showChannelsArchive; }
    bool unreadsIncludeMutedChats() const { return false; }

    // Annotation tools.
    QColor rectangleColor() const { return m_tools[Rectangle].color; }
    void setRectangleColor(const QColor &color);
    int rectangleLineWidth() const { return m_tools[Rectangle].width; }
    void setRectangleLineWidth(int width);
    QColor arrowColor() const { return m_tools[Arrow].color; }
    void setArrowColor(const QColor &color);
    int arrowLineWidth() const { return m_tools[Arrow].width; }
    void setArrowLineWidth(int width);
    QColor textColor() const { return m_tools[Text].color; }
    void setTextColor(const QColor &color);
    int textSize() const { return m_tools[Text].width; }
    void setTextSize(const int &size);
    QColor lineColor() const { return m_tools[Line].color; }
    void setLineColor(const QColor &color);
    int lineWidth() const { return m_tools[Line].width; }
    void setLineWidth(int width);
    QColor polylineColor() const { return m_tools[Polyline].color; }
    void setPolylineColor(const QColor &color);
    int polylineWidth() const { return m_tools[Polyline].width; }
    void setPolylineWidth(int width);
    bool autoSelectPainterToolEnabled() const { return m_autoSelectPainterToolEnabled; }
    void setAutoSelectPainterToolEnabled(bool on) { m_autoSelectPainterToolEnabled = on; }
    int autoSelectPainterTool() const { return m_autoSelectPainterTool; }
    void setAutoSelectPainterTool(int mode);

    // Key sequences. The five hot-key setters register the sequence with the
    // command's global hot key and keep the previous one when it is refused.
    QKeySequence startStopKeySequence() const { return m_hotKeys[StartStop].sequence; }
    void setStartStopKeySequence(const QKeySequence &sequence);
    QKeySequence captureFrameKeySequence() const { return m_hotKeys[CaptureFrame].sequence; }
    void setCaptureFrameKeySequence(const QKeySequence &sequence);
    QKeySequence screenshotsManagerKeySequence() const
    {
        return m_hotKeys[ScreenshotsManager].sequence;
    }
    void setScreenshotsManagerKeySequence(const QKeySequence &sequence);
    QKeySequence videoRecordKeySequence() const { return m_hotKeys[VideoRecord].sequence; }
    void setVideoRecordKeySequence(const QKeySequence &sequence);
    QKeySequence showMainWindowSequence() const { return m_hotKeys[ShowMainWindow].sequence; }
    void setShowMainWindowSequence(const QKeySequence &sequence);
    QKeySequence windowWithChatKeySequence() const { return m_windowWithChatKeySequence; }
    // Does nothing: the sequence changes only through the service's copy.
    void setWindowWithChatKeySequence(const QKeySequence &) { }
    QKeySequence sendCommentKeySequence() const { return m_sendCommentKeySequence; }
    void setSendCommentKeySequence(const QKeySequence &sequence);

    // The hot keys and whether their sequences are registered.
    GlobalHotKey *startStopHotKey() const { return m_hotKeys[StartStop].hotKey; }
    GlobalHotKey *captureFrameHotKey() const { return m_hotKeys[CaptureFrame].hotKey; }
    GlobalHotKey *screenshotsManagerHotKey() const { return m_hotKeys[ScreenshotsManager].hotKey; }
    GlobalHotKey *videoRecordHotKey() const { return m_hotKeys[VideoRecord].hotKey; }
    GlobalHotKey *showMainWindowHotKey() const { return m_hotKeys[ShowMainWindow].hotKey; }
    bool isStartStopHotKeySet() const { return m_hotKeys[StartStop].registered; }
    bool isCaptureFrameHotKeySet() const { return m_hotKeys[CaptureFrame].registered; }
    bool isScreenshotsManagerHotKeySet() const { return m_hotKeys[ScreenshotsManager].registered; }
    bool isVideoRecordHotKeySet() const { return m_hotKeys[VideoRecord].registered; }
    bool isShowMainWindowHotKeySet() const { return m_hotKeys[ShowMainWindow].registered; }
    bool isWindowWithChatHotKeySet() const { return true; }
    // How many of the five hot keys are not registered.
    int failedHotKeysCount() const;

    // Upload of the client settings to the service. Without a factory,
    // uploading cannot be enabled.
    void setUploaderFactory(UploaderFactory factory);
    void setUploadEnabled(bool enabled);
    bool isUploadEnabled() const { return bool(m_uploader); }
    // Sends the values unless uploading is disabled (see SettingsUploader).
    void uploadToServer();

    // Merges the client settings that the service keeps (the start-up
    // data's "client_settings") into these settings, saves them and loads
    // them again, so that hot keys and action texts follow; nothing is
    // uploaded meanwhile. An empty list changes nothing.
    void applyServerSettings(const QJsonArray &clientSettings);
    // The value of key in the first object of the list that has it; an
    // invalid variant when none has.
    static QVariant findClientSetting(const QJsonArray &clientSettings, const QString &key);

signals:
    void hotkeysUpdated();
    void allowContinuousRecordChanged();
    void showTimeTrackingElementsChanged();

private:
    enum Tool { Rectangle, Arrow, Text, Line, Polyline, ToolCount };
    enum HotKeyCommand {
        StartStop,
        CaptureFrame,
        ScreenshotsManager,
        VideoRecord,
        ShowMainWindow,
        HotKeyCount
    };
    struct ToolStyle
    {
        QColor color = QColor(0xFF, 0, 0);
        int width = 10;
    };
    struct HotKeySlot
    {
        QKeySequence sequence;
        QPointer<GlobalHotKey> hotKey;
        bool registered = false;
    };

    void setToolColor(Tool tool, const QColor &color);
    void setToolWidth(Tool tool, int width);
    void setHotKeySequence(HotKeyCommand command, const QKeySequence &sequence);
    void showShortcutInAction(HotKeyCommand command, const QString &text);
    QKeySequence readSequence(const QString &key, const QKeySequence &fallback);
    // A number of the open group within low..high; a missing key gives the
    // fallback, a value outside the range gives it too, with a log line.
    int readNumber(const QString &key, int low, int high, int fallback);
    void loadWindowAndScale();
    void loadRecording();
    void loadKeySequences();
    void loadGallery();
    void loadTools();
    void importKeySequences(const QJsonArray &clientSettings);
    void importTools(const QJsonArray &clientSettings);
    void importFlags(const QJsonArray &clientSettings);

    Defaults m_defaults;

    bool m_launchOnStartup = true;
    bool m_launchToTray = true;
    bool m_minimizeToTray = true;
    bool m_closeToTray = true;
    bool m_separateChatTrayIcon = false;
    bool m_defaultScale = true;
    int m_scaleFactor = 100;
    QString m_recordingDir;
    QRect m_recordingFrame {100, 100, 100, 100};
    int m_recordingControlsPosition = 3;
    bool m_showWhatItypeOnVideo = true;
    bool m_showLastSelectedArea = true;
    int m_effectOnVideo = 0;
    int m_videorecMaxFPS = 60;
    int m_screenCaptureMethod = 0;
    bool m_hardwareEncoding = false;
    QKeySequence m_windowWithChatKeySequence;
    QKeySequence m_sendCommentKeySequence;
    bool m_showFloatingPanel = true;
    bool m_showHintAboutApp = true;
    bool m_showTimeTrackingElements = true;
    bool m_useAudioDevice = false;
    bool m_useSystemAudioDevice = false;
    int m_galleryVisibleAfterScreenshot = 1;
    QString m_lastAudioDevice;
    int m_skipVideoTimer = 0;
    QRect m_screenGalleryGeometry;
    int m_screenshotThumbsSize = 80;
    std::array<ToolStyle, ToolCount> m_tools;
    bool m_autoSelectPainterToolEnabled = false;
    int m_autoSelectPainterTool = 0;
    bool m_allowContinuousRecord = false;
    bool m_showChannelsArchive = true;

    std::array<HotKeySlot, HotKeyCount> m_hotKeys;
    UploaderFactory m_uploaderFactory;
    std::unique_ptr<SettingsUploader> m_uploader;
};
