#pragma once

#include "core/appeventfilter.h"
#include "core/capturehints.h"
#include "core/formmemory.h"
#include "core/htmllinks.h"
#include "core/lastfolder.h"
#include "core/runtimesettingsdatabase.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QVersionNumber>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BaseEditor;
class CacheManager;
class CaptureFrame;
class CaptureRunState;
class ContinuosRecorder;
class Company;
class EntityCollection;
class GlobalActions;
class HelperInputGates;
class HintWidget;
class IconFontKit;
class ImageDownloader;
class InputHelperBinding;
class Options;
struct ProcessTables;
class Project;
class Settings;
class Ticket;
class UpdateController;
class UserCalls;
class QAudioFormat;
class WaylandCapture;
struct WaylandSession;
class QWidget;
class SocketIO;
class UsersCache;

// The process-wide hub: owns the shared service objects (created on first
// use), keeps the process's flags and session facts, the registry of the
// few widgets that distant screens reach, the runtime settings database, and
// the signals through which screens that do not know each other talk.
//
// One object per process, created on the first call of instance() (before
// the application object may exist) and destroyed after main() returns.
class Globals : public QObject
{
    Q_OBJECT

public:
    static Globals &instance();

    // Static values, computed once.
    static const QString &appVersion();
    static const QVersionNumber &appVersionNumber();
    static const QString &osName();
    static const QString &versionWithOs();
    // The Software text of the EXIF block of the program's pictures.
    static const QString &exifSoftware();
    static const QString &appTitle();
    static constexpr int platform() { return 0; } // Linux
    static constexpr bool autoUpdateDisabled() { return false; }
    // The audio format of every recording: 44.1 kHz, stereo, signed 16-bit PCM
    // (PcmFormat::recording()). Defined with the sound library
    // (globals_audioformat.cpp), in the programs that have it.
    static const QAudioFormat &defaultAudioFormat();

    // Set while a screen recording runs; read by the input hook's thread.
    std::atomic_bool recordingActive {false};

    // Shared objects, created on first use and owned by the hub.
    Settings *settings();
    GlobalActions *actions();
    void setStartStopActionEnabled(bool enabled);
    // Lets the main window show or hide the floating timer for the state.
    void updateFloatingPanel();
    // Made on first use; that reads no stored token (see loadStoredToken).
    Options *options();
    // Reads the stored access token into options(), once, at start-up
    // before any window shows: the secret store answers through an event
    // loop of its own, which must never run inside a paint or a reply.
    void loadStoredToken();
    ImageDownloader *imageDownloader();
    EntityCollection *companies();
    EntityCollection *projects();
    EntityCollection *tickets();
    // Every user shown anywhere; a child of the hub.
    UsersCache *usersCache();
    // The service calls by which a user fetches itself again.
    static const UserCalls &userCalls();
    // The recent screenshots of the capture window; a child of the hub.
    CacheManager *cacheManager();
    // The company with that id in the company collection; null when there is
    // none.
    Company *companyById(int id);
    // The company of the signed-in user; null before the session options
    // exist (they are not created here), without a signed-in user or when
    // the collection does not hold that company.
    Company *currentCompany();
    // The project with that id, or at that row, of the project collection;
    // null when there is none.
    Project *projectById(int id);
    Project *projectAt(int index);
    // The task with that id, or at that row, of the task collection; null
    // when there is none.
    Ticket *ticketById(int id);
    Ticket *ticketAt(int index);

    // The application-wide event filter; the main window installs it.
    AppEventFilter *appEventFilter() { return &m_appEventFilter; }
    // The update check of start-up.
    UpdateController *updateController() { return m_updateController.get(); }

    // Session flags.
    bool isUninstalling() const { return m_uninstalling; }
    void setUninstalling(bool on) { m_uninstalling = on; }
    bool isTracking() const { return m_tracking; }
    void setTracking(bool on);
    bool keyLoggingEnabled() const { return m_keyLogging.load(std::memory_order_relaxed); }
    void setKeyLoggingEnabled(bool on) { m_keyLogging.store(on, std::memory_order_relaxed); }
    bool verboseMouseTracking() const { return m_verboseMouse.load(std::memory_order_relaxed); }
    void setVerboseMouseTracking(bool on) { m_verboseMouse.store(on, std::memory_order_relaxed); }
    bool isAutostart() const { return m_autostart; }
    void setAutostart(bool on) { m_autostart = on; }
    bool isStartHidden() const { return m_startHidden; }
    void setStartHidden(bool on) { m_startHidden = on; }
    bool isWayland() const { return m_wayland; }
    void setWayland() { m_wayland = true; }
    bool isGnome() const { return m_gnome; }
    void setGnome() { m_gnome = true; }

    // Screen capture and recording preferences of the running process.
    bool allowMovingVideorecFrame() const { return m_allowMovingVideorecFrame; }
    void setAllowMovingVideorecFrame(bool on) { m_allowMovingVideorecFrame = on; }
    bool showClickRipple() const { return m_clickRipple; }
    bool showCursorJump() const { return m_cursorJump; }
    void setMouseEffects(bool clickRipple, bool cursorJump);
    bool isContinuousRecordingHandled() const { return m_continuousRecordingHandled; }
    void setContinuousRecordingHandled(bool on) { m_continuousRecordingHandled = on; }
    bool isFrameSizeLocked() const { return m_frameSizeLocked; }
    void setFrameSizeLocked(bool on) { m_frameSizeLocked = on; }
    QSize lockedFrameSize() const { return m_lockedFrameSize; }
    void setLockedFrameSize(const QSize &size) { m_lockedFrameSize = size; }
    // The last capture area of screenshots (video false) or videos (true);
    // a null rectangle before the first capture.
    QRect lastSelectedArea(bool video) const;
    void setLastSelectedArea(const QRect &area, bool video);

    // The capture window, created on first use without a parent; a new one
    // follows at once when it is destroyed (globals_capture.cpp).
    CaptureFrame *captureFrame();
    // At the end of the run, before the application object goes: deletes
    // the capture window, whose recorder's threads end with it, and makes
    // no new one.
    void endCaptureFrames();
    // What the successive capture windows share (made on first use).
    CaptureRunState *captureRunState();
    // Connects the capture window's tool signals to the settings and hands
    // it the remembered areas.
    void wireCaptureFrame();
    // Whether a full-screen image or video viewer is open; the viewer
    // registers itself.
    bool hasFullScreenViewer() const;
    void setFullScreenViewer(QWidget *viewer);

    // Data that the start-up call and the engine fill.
    QVector<qint32> &hiddenProjects() { return m_hiddenProjects; }
    // What the main form keeps across sign-ins.
    FormMemory &formMemory() { return m_formMemory; }
    // The process-wide tables and values of the lower layers, one set per
    // hub (core/globals_tables.h); made with the hub.
    ProcessTables &tables() { return *m_tables; }

    // Registered widgets; each becomes null when its widget is destroyed.
    QWidget *mainWindow() const;
    void setMainWindow(QWidget *window);
    // The realtime client that the main window owns.
    SocketIO *socketIO() const;
    void setSocketIO(SocketIO *socket);
    QWidget *commentsControlBar() const;
    void setCommentsControlBar(QWidget *widget);
    QWidget *controlBar() const;
    void setControlBar(QWidget *widget);
    // The task creator floating over the task list's first row.
    QWidget *ticketCreator() const;
    void setTicketCreator(QWidget *widget);
    // The comment editor of the main form; null until it is registered and
    // once it is destroyed. Lower layers reach it as a plain widget (its
    // send-key slot is setSendActionKeySequence(QKeySequence)).
    BaseEditor *commentEditor() const;
    QWidget *commentEditorWidget() const;
    void setCommentEditor(BaseEditor *editor);
    // The main form's hint bubble.
    HintWidget *hintWidget() const;
    void setHintWidget(HintWidget *widget);
    // Nothing registers a comments scroll area.
    QWidget *commentsScrollArea() const { return nullptr; }

    // The Font Awesome glyph painter, created on first use as a child of the
    // application object with its font loaded.
    IconFontKit *awesome();

    // Runtime settings database "runtime.db" in the application data folder.
    static QString runtimeDbPath();
    bool initRuntimeDb();
    void closeRuntimeDb();
    void setRuntimeValue(const QString &name, const QVariant &value);
    QVariant runtimeValue(const QString &name) const;
    // The restart marker "isRestart"; missing or unreadable reads as false.
    void setRestart(bool restart);
    bool isRestart() const;

    // A first start's interface scale that is not in the settings file yet
    // (Settings::startupScaleFactor with deferred writing); 0 for none.
    int unsavedStartupScale() const { return m_unsavedStartupScale; }
    void setUnsavedStartupScale(int scale) { m_unsavedStartupScale = scale; }

    // The capture plug-in binding, with the main window as parent; one for
    // all callers until it is destroyed (globals_helpers.cpp).
    WaylandCapture *waylandCapture(int fps);
    // The plug-in's questions answered by this hub (GNOME session, timer running).
    static WaylandSession waylandSession();

    // The continuous recorder, created without a parent on the first
    // request and forgotten when it is destroyed (globals_helpers.cpp).
    ContinuosRecorder *continuousRecorder();
    void deleteContinuousRecorder();
    // Follows the desktop widget's native window id, once per process (GUI
    // thread); the id may be read on any thread.
    void watchDesktopWindow();
    quintptr desktopWinId() const { return m_desktopWinId.load(); }

    // Input helper on Wayland sessions (globals_helpers.cpp).
    void startInputHelper();
    void stopInputHelper();
    InputHelperBinding *inputHelper() const { return m_inputHelper; }
    static void ignoreHelperInput();
    static bool isHelperInputIgnored();
    static bool helperMouseGate(quint64 time, int mode);
    // The gates behind the three above, shared with the helper binding.
    HelperInputGates &helperGates() const { return *m_helperGates; }
    // Where cursorPosition() finds the pointer while the input helper is its
    // live source (set when the helper binding is made); no position: the
    // system cursor's.
    using HelperCursorSource = std::function<std::optional<QPoint>()>;
    void setHelperCursorSource(HelperCursorSource source);
    std::optional<QPoint> helperCursorPosition() const;

    // Capture hints, comment links and the last folder (globals_helpers.cpp).
    static const QStringList &captureHints();
    static QString randomCaptureHint();
    static bool hintsEnabled(int mode);
    static QString nextHintForTool(int toolCode);
    static QString pickHint(const QList<int> &allowed);
    // The "showHint" flag behind the three above, as read from the settings.
    CaptureHints &captureHintState() { return m_captureHints; }
    void parseHtmlLinks(const QString &itemId, const QString &html);
    HtmlLinkCache &htmlLinkCache() { return m_htmlLinkCache; }
    QUrl lastFolder();
    void setLastFolder(const QUrl &url);

signals:
    void recordingStarted();
    void recordingStopped();
    void ipcSendQuitChat();
    // A mouse button was pressed while a recording runs; emitted from the
    // input hook's thread.
    void mousePressed();
    void pipewireClosed();
    void screenGalleryUpdate(bool image);
    void updateScreenshotsGallery(int index);
    void updateTrackingElementsUI();
    // The input helper binding exists now; the input hook connects its records.
    void inputHelperCreated(InputHelperBinding *binding);
    // A request was refused with HTTP 401: the session's token is no longer
    // valid. Every request relays its own authenticationError() here; the
    // main window signs out on it.
    void authenticationError();
    // What an action did where nothing else shows it (a file saved, a
    // picture copied): the main window shows it in its notice bubble.
    void noticeRequested(const QString &title, const QString &text);

private:
    Globals();
    ~Globals() override;
    Q_DISABLE_COPY(Globals)
    // The hub's own tests look at which owned objects exist.
    friend class TestGlobals;

    // The lower layers' tables: declared first, so they outlast every other
    // member and every object the destructor deletes.
    std::unique_ptr<ProcessTables> m_tables;

    // Owned objects.
    Settings *m_settings = nullptr;
    GlobalActions *m_actions = nullptr;
    Options *m_options = nullptr;
    ImageDownloader *m_imageDownloader = nullptr;
    EntityCollection *m_companies = nullptr;
    EntityCollection *m_projects = nullptr;
    EntityCollection *m_tickets = nullptr;
    UsersCache *m_usersCache = nullptr;
    CacheManager *m_cacheManager = nullptr;

    // Registered widgets.
    QPointer<QWidget> m_mainWindow;
    QPointer<SocketIO> m_socketIO;
    QPointer<QWidget> m_commentsControlBar;
    QPointer<QWidget> m_controlBar;
    QPointer<QWidget> m_ticketCreator;
    QPointer<BaseEditor> m_commentEditor;
    QPointer<HintWidget> m_hintWidget;

    // Flags.
    bool m_uninstalling = false;
    bool m_tracking = false;
    AppEventFilter m_appEventFilter;
    std::unique_ptr<UpdateController> m_updateController;
    std::atomic_bool m_keyLogging {false};
    QVector<qint32> m_hiddenProjects;
    RuntimeSettingsDatabase m_runtimeDb;
    std::atomic_bool m_verboseMouse {false};
    bool m_destroying = false;
    QRect m_lastScreenshotArea;
    QRect m_lastVideoArea;
    bool m_allowMovingVideorecFrame = true;
    bool m_clickRipple = true;
    bool m_cursorJump = true;
    bool m_autostart = false;
    bool m_startHidden = false;
    bool m_wayland = false;
    bool m_gnome = false;
    bool m_continuousRecordingHandled = false;
    bool m_frameSizeLocked = false;
    QSize m_lockedFrameSize {0, 0};
    InputHelperBinding *m_inputHelper = nullptr;
    std::shared_ptr<HelperInputGates> m_helperGates;
    HelperCursorSource m_helperCursorSource;
    QPointer<WaylandCapture> m_waylandCapture;
    QPointer<ContinuosRecorder> m_continuousRecorder;
    std::atomic<quintptr> m_desktopWinId {0};
    bool m_watchingDesktopWindow = false;
    QPointer<CaptureFrame> m_captureFrame;
    bool m_captureFramesEnded = false;
    // What the successive capture windows share; a child of the hub.
    CaptureRunState *m_captureRun = nullptr;
    QPointer<QWidget> m_fullScreenViewer;
    HtmlLinkCache m_htmlLinkCache;
    QPointer<IconFontKit> m_awesome;
    int m_unsavedStartupScale = 0;
    LastFolder m_lastFolder;
    FormMemory m_formMemory;
    CaptureHints m_captureHints;
    // The runtime database is closed with the application object.
    bool m_runtimeDbClosesAtExit = false;
};
