#include "settings.h"

#include "core/autostart.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/settingswriter.h"
#include "core/xscreendpi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("AppSettings");
const QString kScaleFactorKey = kGroup + QStringLiteral("/scaleFactor");
const QString kDrawerGroup = QStringLiteral("DrawerSettings");

// What the settings' group holds for key: a change the writer has not
// written yet, else the file's value.
QVariant stored(const QString &key, const QVariant &fallback = QVariant())
{
    return SettingsWriter::shared().value(kGroup + QLatin1Char('/') + key, fallback);
}

bool isStored(const QString &key)
{
    return SettingsWriter::shared().contains(kGroup + QLatin1Char('/') + key);
}
// The largest edge of a gallery tile taken from the settings file.
constexpr int kMaxThumbsSize = 4096;

// Stored colours keep red, green and blue only: red * 65536 + green * 256 + blue.
int colorToNumber(const QColor &color)
{
    return (color.red() << 16) | (color.green() << 8) | color.blue();
}

QColor colorFromNumber(int number)
{
    return QColor((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 127; });
}

// A default sequence such as "CTRL+ALT+%1" with the portable text of key.
QKeySequence templateSequence(const char *pattern, int key)
{
    const QString keyText = QKeySequence(key).toString(QKeySequence::PortableText);
    return QKeySequence::fromString(QString::fromLatin1(pattern).arg(keyText),
                                    QKeySequence::PortableText);
}

QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

const char *const kToolColorKeys[]
    = {"rectangleColor", "arrowColor", "textColor", "lineColor", "polylineColor"};
const char *const kToolWidthKeys[]
    = {"rectangleLineWidth", "arrowLineWidth", "textSize", "lineWidth", "polylineWidth"};

} // namespace

Settings::Settings(const Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_recordingDir(desktopFolder())
    , m_windowWithChatKeySequence(templateSequence("CTRL+ALT+%1", Qt::Key_Q))
    , m_sendCommentKeySequence(templateSequence("CTRL+%1", Qt::Key_Enter))
{
    for (ToolStyle &tool : m_tools)
        tool.width = defaults.toolSize;
    // The hot keys belong to the application object, as the commands they
    // trigger do; without one they belong to this object.
    QObject *owner = QCoreApplication::instance();
    if (!owner)
        owner = this;
    for (HotKeyCommand command :
         {StartStop, CaptureFrame, VideoRecord, ShowMainWindow, ScreenshotsManager})
        m_hotKeys[command].hotKey = new GlobalHotKey(owner);
    if (!Globals::instance().isUninstalling()) {
        load();
    }
}

Settings::~Settings()
{
    // The last save is written at once, on this thread: a process that ends
    // without its application object going first (exit() with the hub
    // still there) must not hand it to a thread that Qt's own teardown would
    // meet half-way.
    SettingsWriter::shared().stop();
    if (!Globals::instance().isUninstalling())
        save();
    // Normally gone with the application object already; otherwise their
    // sequences are freed for the next owner.
    for (HotKeySlot &slot : m_hotKeys)
        delete slot.hotKey.data();
}

// --- Load and save -------------------------------------------------------

void Settings::load()
{
    loadWindowAndScale();
    loadRecording();
    loadKeySequences();
    loadGallery();
    loadTools();
}

void Settings::loadWindowAndScale()
{
    setLaunchOnStartup(stored(QStringLiteral("launchOnStartup"), true).toBool());
    setLaunchToTray(stored(QStringLiteral("launchToTray"), true).toBool());
    setMinimizeToTray(stored(QStringLiteral("minimizeToTray"), true).toBool());
    setCloseToTray(stored(QStringLiteral("closeToTray"), true).toBool());
    setDefaultScale(stored(QStringLiteral("defaultScale"), true).toBool());
    // A first start's scale that is not written yet counts as stored.
    const int unsaved = Globals::instance().unsavedStartupScale();
    setScaleFactor(stored(QStringLiteral("scaleFactor"), unsaved > 0 ? unsaved : 100).toInt());
}

int Settings::readNumber(const QString &key, int low, int high, int fallback)
{
    const QVariant value = stored(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (ok && number >= low && number <= high)
        return int(number);
    qWarning().noquote() << "Settings:" << key << "=" << value.toString()
                         << "is out of range, using" << fallback;
    return fallback;
}

void Settings::loadRecording()
{
    const QString dir = stored(QStringLiteral("recordingDir"), desktopFolder()).toString();
    setRecordingDir(dir.simplified().isEmpty() ? desktopFolder() : dir);
    setRecordingFrame(stored(QStringLiteral("recordingFrame"), QRect(100, 100, 100, 100)).toRect());
    setRecordingControlsPosition(readNumber(QStringLiteral("recordingControlsPosition"), 0, 3, 3));
}

void Settings::loadKeySequences()
{
    setShowMainWindowSequence(readSequence(QStringLiteral("showMainWindowSequence"),
                                           templateSequence("CTRL+ALT+%1", Qt::Key_1)));
    setVideoRecordKeySequence(readSequence(QStringLiteral("videoRecordKeySequence"),
                                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_QuoteLeft)));
    setCaptureFrameKeySequence(
        readSequence(QStringLiteral("captureFrameKeySequence"), QKeySequence(Qt::ALT | Qt::Key_1)));
    setScreenshotsManagerKeySequence(readSequence(QStringLiteral("screenshotsManagerKeySequence"),
                                                  templateSequence("ALT+%1", Qt::Key_R)));

    // Read as they are, without a setter.
    const auto present = [](const char *key) {
        return isStored(QLatin1String(key));
    };
    const auto storedAs = [](const char *key) {
        return stored(QLatin1String(key));
    };
    if (present("showWhatItypeOnVideo"))
        m_showWhatItypeOnVideo = storedAs("showWhatItypeOnVideo").toBool();
    if (present("showLastSelectedArea"))
        m_showLastSelectedArea = storedAs("showLastSelectedArea").toBool();
    m_effectOnVideo = readNumber(QStringLiteral("effectOnVideo"), 0, 3, m_effectOnVideo);
    const QList<int> fps = videorecFpsChoices();
    m_videorecMaxFPS
        = readNumber(QStringLiteral("videorecMaxFPS"), fps.first(), fps.last(), m_videorecMaxFPS);
    if (!fps.contains(m_videorecMaxFPS))
        m_videorecMaxFPS = fps.last();
    m_screenCaptureMethod
        = readNumber(QStringLiteral("screenCaptureMethod"), 0, 1, m_screenCaptureMethod);
    if (present("allowHardwareAcceleratedVideoEncoding"))
        m_hardwareEncoding = storedAs("allowHardwareAcceleratedVideoEncoding").toBool();
    if (present("allowMovingVideorecFrame"))
        Globals::instance().setAllowMovingVideorecFrame(
            storedAs("allowMovingVideorecFrame").toBool());

    setStartStopKeySequence(readSequence(QStringLiteral("startStopKeySequence"),
                                         templateSequence("CTRL+ALT+%1", Qt::Key_W)));
    setWindowWithChatKeySequence(readSequence(QStringLiteral("windowWithChatKeySequence"),
                                              templateSequence("CTRL+ALT+%1", Qt::Key_Q)));
    QKeySequence sendComment = QKeySequence::fromString(
        stored(QStringLiteral("sendCommentKeySequence")).toString(), QKeySequence::NativeText);
    if (sendComment.isEmpty())
        sendComment = templateSequence("CTRL+%1", Qt::Key_Enter);
    setSendCommentKeySequence(sendComment);

    if (present("showFloatingPanel"))
        setShowFloatingPanel(storedAs("showFloatingPanel").toBool());
    if (present("showHintAboutApp"))
        setShowHintAboutApp(storedAs("showHintAboutApp").toBool());
    if (present("showTimeTrackingElements"))
        setShowTimeTrackingElements(storedAs("showTimeTrackingElements").toBool());
}

void Settings::loadGallery()
{
    setUseAudioDevice(stored(QStringLiteral("useAudioDevice"), false).toBool());
    setUseSystemAudioDevice(stored(QStringLiteral("useSystemAudioDevice"), false).toBool());
    setGalleryVisibleAfterScreenshot(
        readNumber(QStringLiteral("galleryVisibleAfterScreenshot"), 0, 4, 1));
    if (!isStored(QStringLiteral("lastAudioDevice"))) {
        setUseAudioDevice(false);
    } else {
        setLastAudioDevice(stored(QStringLiteral("lastAudioDevice")).toString());
        if (m_lastAudioDevice.isEmpty()) {
            setUseAudioDevice(false);
            m_useSystemAudioDevice = false;
        }
    }
    setSkipVideoTimer(readNumber(QStringLiteral("skipVideoTimer"), 0, 3, 0));
    if (isStored(QStringLiteral("screenGalleryGeometry")))
        setScreenGalleryGeometry(stored(QStringLiteral("screenGalleryGeometry")).toRect());
    // The gallery grows its tiles in steps from this edge; a hand-edited or
    // damaged number must not take its arithmetic past the integer range.
    setScreenshotThumbsSize(readNumber(QStringLiteral("screenshotThumbsSize"), 16, kMaxThumbsSize,
                                       m_defaults.thumbsSize));
}

void Settings::loadTools()
{
    for (int tool = 0; tool < ToolCount; ++tool) {
        setToolColor(Tool(tool),
                     colorFromNumber(stored(kDrawerGroup + QLatin1Char('/')
                                                + QLatin1String(kToolColorKeys[tool]),
                                            0xFF0000)
                                         .toInt()));
        setToolWidth(Tool(tool),
                     stored(kDrawerGroup + QLatin1Char('/') + QLatin1String(kToolWidthKeys[tool]),
                            m_defaults.toolSize)
                         .toInt());
    }
    setAutoSelectPainterToolEnabled(
        stored(QStringLiteral("autoSelectPainterToolEnabled"), false).toBool());
    setAutoSelectPainterTool(readNumber(QStringLiteral("autoSelectPainterTool"), 0, 6, 0));
}

QKeySequence Settings::readSequence(const QString &key, const QKeySequence &fallback)
{
    const QString text = stored(key).toString();
    if (text.isEmpty())
        return fallback;
    return QKeySequence::fromString(text, QKeySequence::NativeText);
}

void Settings::save()
{
    // One batch for the hub's writer, which writes it off this thread.
    SettingsWriter::Values s;
    const QString group = kGroup + QLatin1Char('/');
    const QString drawer = group + kDrawerGroup + QLatin1Char('/');
    s.put(group + QStringLiteral("launchOnStartup"), m_launchOnStartup);
    s.put(group + QStringLiteral("launchToTray"), m_launchToTray);
    s.put(group + QStringLiteral("minimizeToTray"), m_minimizeToTray);
    s.put(group + QStringLiteral("closeToTray"), m_closeToTray);
    s.put(group + QStringLiteral("recordingDir"), m_recordingDir);
    s.put(group + QStringLiteral("recordingFrame"), m_recordingFrame);
    s.put(group + QStringLiteral("startStopKeySequence"), startStopKeySequence());
    s.put(group + QStringLiteral("captureFrameKeySequence"), captureFrameKeySequence());
    s.put(group + QStringLiteral("screenshotsManagerKeySequence"), screenshotsManagerKeySequence());
    s.put(group + QStringLiteral("videoRecordKeySequence"), videoRecordKeySequence());
    s.put(group + QStringLiteral("showWhatItypeOnVideo"), m_showWhatItypeOnVideo);
    s.put(group + QStringLiteral("showLastSelectedArea"), m_showLastSelectedArea);
    s.put(group + QStringLiteral("effectOnVideo"), m_effectOnVideo);
    s.put(group + QStringLiteral("videorecMaxFPS"), m_videorecMaxFPS);
    s.put(group + QStringLiteral("screenCaptureMethod"), m_screenCaptureMethod);
    s.put(group + QStringLiteral("allowHardwareAcceleratedVideoEncoding"), m_hardwareEncoding);
    s.put(group + QStringLiteral("allowMovingVideorecFrame"),
          Globals::instance().allowMovingVideorecFrame());
    s.put(group + QStringLiteral("showMainWindowSequence"), showMainWindowSequence());
    s.put(group + QStringLiteral("recordingControlsPosition"), m_recordingControlsPosition);
    s.put(group + QStringLiteral("windowWithChatKeySequence"), m_windowWithChatKeySequence);
    s.put(group + QStringLiteral("sendCommentKeySequence"), m_sendCommentKeySequence);
    s.put(group + QStringLiteral("galleryVisibleAfterScreenshot"), m_galleryVisibleAfterScreenshot);
    s.put(group + QStringLiteral("lastAudioDevice"), m_lastAudioDevice);
    s.put(group + QStringLiteral("useAudioDevice"), m_useAudioDevice);
    s.put(group + QStringLiteral("useSystemAudioDevice"), m_useSystemAudioDevice);
    s.put(group + QStringLiteral("skipVideoTimer"), m_skipVideoTimer);
    s.put(group + QStringLiteral("screenGalleryGeometry"), m_screenGalleryGeometry);
    s.put(group + QStringLiteral("screenshotThumbsSize"), m_screenshotThumbsSize);
    s.put(group + QStringLiteral("defaultScale"), m_defaultScale);
    s.put(group + QStringLiteral("scaleFactor"), m_scaleFactor);
    s.drop(group + QStringLiteral("uiScaleFactor"));

    for (int tool = 0; tool < ToolCount; ++tool) {
        s.put(drawer + QLatin1String(kToolColorKeys[tool]), colorToNumber(m_tools[tool].color));
        s.put(drawer + QLatin1String(kToolWidthKeys[tool]), m_tools[tool].width);
    }

    s.put(group + QStringLiteral("autoSelectPainterToolEnabled"), m_autoSelectPainterToolEnabled);
    s.put(group + QStringLiteral("autoSelectPainterTool"), m_autoSelectPainterTool);
    s.put(group + QStringLiteral("separateChatTrayIcon"), separateChatTrayIcon());
    s.put(group + QStringLiteral("showTimeTrackingElements"), m_showTimeTrackingElements);
    s.put(group + QStringLiteral("showFloatingPanel"), m_showFloatingPanel);
    s.put(group + QStringLiteral("showHintAboutApp"), m_showHintAboutApp);
    SettingsWriter::shared().write(s);
}

// --- Setters -------------------------------------------------------------

void Settings::setLaunchOnStartup(bool on)
{
    m_launchOnStartup = on;
    Autostart().setEnabled(on);
}

void Settings::setScaleFactor(int percent)
{
    m_scaleFactor = boundedScale(percent);
}

int Settings::boundedScale(int percent)
{
    if (percent > scaleTable().last())
        return defaultScaleFactor();
    return qMax(percent, scaleTable().first());
}

void Settings::setShowWhatItypeOnVideo(bool on)
{
    m_showWhatItypeOnVideo = on;
    uploadToServer();
}

void Settings::setShowLastSelectedArea(bool on)
{
    m_showLastSelectedArea = on;
    uploadToServer();
}

void Settings::setEffectOnVideo(int effect)
{
    m_effectOnVideo = effect;
    uploadToServer();
}

void Settings::setVideorecMaxFPS(int fps)
{
    m_videorecMaxFPS = fps;
    save();
}

void Settings::setScreenCaptureMethod(int method)
{
    m_screenCaptureMethod = method;
    save();
}

void Settings::setAllowHardwareAcceleratedVideoEncoding(bool on)
{
    m_hardwareEncoding = on;
    save();
}

void Settings::setUseAudioDevice(bool on)
{
    if (on != m_useAudioDevice)
        qDebug() << "UseAudioDevice" << on;
    m_useAudioDevice = on;
}

void Settings::setAllowContinuousRecord(bool on)
{
    if (on == m_allowContinuousRecord)
        return;
    m_allowContinuousRecord = on;
    emit allowContinuousRecordChanged();
}

void Settings::setShowFloatingPanel(bool on)
{
    m_showFloatingPanel = on;
    uploadToServer();
}

void Settings::setShowHintAboutApp(bool on)
{
    m_showHintAboutApp = on;
    uploadToServer();
}

void Settings::setShowTimeTrackingElements(bool on)
{
    const bool changed = on != m_showTimeTrackingElements;
    m_showTimeTrackingElements = on;
    uploadToServer();
    if (changed)
        emit showTimeTrackingElementsChanged();
}

void Settings::setToolColor(Tool tool, const QColor &color)
{
    m_tools[tool].color = color;
    uploadToServer();
}

void Settings::setToolWidth(Tool tool, int width)
{
    m_tools[tool].width = width;
    uploadToServer();
}

void Settings::setRectangleColor(const QColor &color)
{
    setToolColor(Rectangle, color);
}

void Settings::setRectangleLineWidth(int width)
{
    setToolWidth(Rectangle, width);
}

void Settings::setArrowColor(const QColor &color)
{
    setToolColor(Arrow, color);
}

void Settings::setArrowLineWidth(int width)
{
    setToolWidth(Arrow, width);
}

void Settings::setTextColor(const QColor &color)
{
    setToolColor(Text, color);
}

void Settings::setTextSize(const int &size)
{
    setToolWidth(Text, size);
}

void Settings::setLineColor(const QColor &color)
{
    setToolColor(Line, color);
}

void Settings::setLineWidth(int width)
{
    setToolWidth(Line, width);
}

void Settings::setPolylineColor(const QColor &color)
{
    setToolColor(Polyline, color);
}

void Settings::setPolylineWidth(int width)
{
    setToolWidth(Polyline, width);
}

void Settings::setAutoSelectPainterTool(int mode)
{
    m_autoSelectPainterTool = mode;
    uploadToServer();
}

void Settings::setSendCommentKeySequence(const QKeySequence &sequence)
{
    m_sendCommentKeySequence = sequence;
    uploadToServer();
}

// --- Hot keys ------------------------------------------------------------

void Settings::setStartStopKeySequence(const QKeySequence &sequence)
{
    setHotKeySequence(StartStop, sequence);
}

void Settings::setCaptureFrameKeySequence(const QKeySequence &sequence)
{
    setHotKeySequence(CaptureFrame, sequence);
}

void Settings::setScreenshotsManagerKeySequence(const QKeySequence &sequence)
{
    setHotKeySequence(ScreenshotsManager, sequence);
}

void Settings::setVideoRecordKeySequence(const QKeySequence &sequence)
{
    setHotKeySequence(VideoRecord, sequence);
}

void Settings::setShowMainWindowSequence(const QKeySequence &sequence)
{
    setHotKeySequence(ShowMainWindow, sequence);
}

void Settings::setHotKeySequence(HotKeyCommand command, const QKeySequence &sequence)
{
    HotKeySlot &slot = m_hotKeys[command];
    // The registry's own text form: Qt's portable text cannot write AltGr.
    const QString text = GlobalHotKey::textFromSequence(sequence);
    if (!isAscii(text)) {
        // Refused before registration: the old sequence stays registered.
        slot.registered = false;
        emit hotkeysUpdated();
        return;
    }
    slot.registered = slot.hotKey && slot.hotKey->setShortcut(text.toUpper());
    if (slot.registered) {
        slot.sequence = sequence;
        showShortcutInAction(command, GlobalHotKey::textFromSequence(slot.sequence).toUpper());
        uploadToServer();
    }
    emit hotkeysUpdated();
}

void Settings::showShortcutInAction(HotKeyCommand command, const QString &text)
{
    GlobalActions *actions = Globals::instance().actions();
    switch (command) {
    case StartStop:
        actions->setStartStopShortcutText(text);
        break;
    case CaptureFrame:
        actions->setScreenshotShortcutText(text);
        break;
    case VideoRecord:
        actions->setCaptureVideoShortcutText(text);
        break;
    case ShowMainWindow:
        actions->setShowMainWindowShortcutText(text);
        break;
    case ScreenshotsManager:
    case HotKeyCount:
        break;
    }
}

int Settings::failedHotKeysCount() const
{
    return int(std::count_if(m_hotKeys.cbegin(), m_hotKeys.cend(),
                             [](const HotKeySlot &slot) { return !slot.registered; }));
}

// --- Upload --------------------------------------------------------------

void Settings::setUploaderFactory(UploaderFactory factory)
{
    m_uploaderFactory = std::move(factory);
}

void Settings::setUploadEnabled(bool enabled)
{
    if (!enabled)
        m_uploader.reset();
    else if (!m_uploader && m_uploaderFactory)
        m_uploader = m_uploaderFactory(this);
}

void Settings::uploadToServer()
{
    if (m_uploader)
        m_uploader->upload();
}

// --- Scale ---------------------------------------------------------------

const QList<int> &Settings::scaleTable()
{
    static const QList<int> table = {100, 125, 150, 200, 250, 300};
    return table;
}

QList<int> Settings::videorecFpsChoices()
{
    return {15, 30, 60};
}

int Settings::scaleForDpi(double dpi)
{
    const QList<int> &table = scaleTable();
    for (int i = 0; i + 1 < table.size(); ++i) {
        if (qAbs(dpi - table[i]) <= qAbs(dpi - table[i + 1]))
            return table[i];
    }
    return table.last();
}

int Settings::defaultScaleFactor()
{
    const auto primaryDpi = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->physicalDotsPerInch() : 96.0;
    };
    if (QCoreApplication::instance())
        return scaleForDpi(primaryDpi());
    // Before the application object exists, the X server tells it directly;
    // a short-lived application object (its platform plug-in, screens and
    // display connection: tens of milliseconds) only where it cannot.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("xcb")) {
        if (const std::optional<double> dpi = xPrimaryScreenPhysicalDpi())
            return scaleForDpi(*dpi);
    }
    int argc = 1;
    char name[] = "1";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    return scaleForDpi(primaryDpi());
}

int Settings::startupScaleFactor(bool deferWrite)
{
    QSettings store;
    int scale = store.value(kScaleFactorKey, -1).toInt();
    if (scale < 0) {
        Globals &hub = Globals::instance();
        if (hub.unsavedStartupScale() > 0)
            return boundedScale(hub.unsavedStartupScale());
        scale = defaultScaleFactor();
        qInfo() << "Calculating default default scale factor on first start" << scale;
        if (deferWrite)
            hub.setUnsavedStartupScale(scale);
        else
            store.setValue(kScaleFactorKey, scale);
    }
    return boundedScale(scale);
}

void Settings::storeStartupScaleFactor(QSettings &store)
{
    Globals &hub = Globals::instance();
    if (hub.unsavedStartupScale() <= 0)
        return;
    // The file may have got a scale meanwhile (the settings saved): it wins.
    if (!store.contains(kScaleFactorKey))
        store.setValue(kScaleFactorKey, hub.unsavedStartupScale());
    hub.setUnsavedStartupScale(0);
}

void Settings::storeStartupScaleFactor()
{
    if (Globals::instance().unsavedStartupScale() > 0) {
        QSettings store;
        storeStartupScaleFactor(store);
    }
}
