#pragma once

#include "mainwindow/hookwiring.h"
#include "tracking/timemanagerclock.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QVersionNumber>

#include <functional>
#include <memory>

class AppInitAPI;
class BaseAPI;
class LoginForm;
class MainForm;
class MediaPlayer;
class ScreenshotsVideoForm;
class MinimalBarWindow;
class NoticeBubble;
class NewEventAPI;
class QMenu;
class QScreen;
class ScreenshotAgreementForm;
class SettingsForm;
class SettingsPageHost;
class SocketIO;
struct MainWindowUi;
class TrayControl;
class UpdateFlow;
class WindowGeometry;

// The program's one top-level window. It holds the page stack (a checking
// page until the first sign-in decision, the sign-in page, the main form of
// each sign-in, the screenshot-consent page), signs the user in and out,
// keeps the tray icon with its menu and unread badge, the title, and the
// window's remembered and fitted geometry.
//
// Start-up creates it once, shows it or keeps it hidden and calls
// initAppFromApi(). GUI thread only.
//
// The window is made of the parts it owns: the tray (TrayControl), its
// places and states (WindowGeometry), the update hooks (UpdateFlow) and the
// process hooks (HookWiring); its operations forward to them.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isTimerRunning() const;
    bool isSignedIn() const { return m_signedIn; }
    // The floating mini timer window (the settings page reaches it here).
    MinimalBarWindow *minimalBarWindow() const { return m_minimalBar.get(); }
    QRect rememberedGeometry() const;
    // The tray (its icon, menu, badge and clock) and the process hooks
    // with their seams, for the tests.
    TrayControl *tray() const { return m_tray; }
    HookWiring *hooks() const { return m_hooks; }

    // The screen at the rectangle's centre, else at one of its corners, else
    // the primary screen.
    QScreen *screenForRect(const QRect &rect) const;
    using RestartSteps = HookWiring::RestartSteps;
    // The clocks of the engine of each main form made from now on (empty:
    // the system's); test runs speed them up.
    using EngineClockFactory = std::function<std::unique_ptr<TimeManagerClock>()>;
    void setEngineClockFactory(EngineClockFactory factory) { m_engineClocks = std::move(factory); }
    // Quits the event loop; a recording of the capture window first ends as
    // its bar's stop ends it (the quit action is disabled meanwhile, but a
    // message from another instance or an end signal still comes), and the
    // loop quits once its file is finished.
    static void quitAfterRecording();

public slots:
    // The sign-in decision: no token, the sign-in page; else the start-up
    // call (unless one is in flight).
    void initAppFromApi();
    // Finishes a sign-in, with (isOnline) or without the service.
    void onAuthorized(bool isOnline);
    // Signs the user out and shows the sign-in page. Safe to call again and
    // while nobody is signed in.
    void onLogout();
    void onRaiseMainWindow();
    // The floating timer goes while signed in with the timer idle (when the
    // settings show it); the shared start/stop action is disabled either way.
    void hideTimerFloatingPanel();
    void onRaiseMainWindowWithChat();
    // "quit", "uninstall" or "raise" from a second instance.
    void onInstanceMessage(quint32 instanceId, const QByteArray &message);

    void setNotificationCount(int notificationCount);
    void updateTitle();

    void showScreenshotAgreement();

    // The change log over the darkened screen.
    void showChangelog();

    // Process hooks.
    void restartApp();
    void onKeyMouseTrackerFailed(int status);
    void showFloatingWindowOnTimerStart();
    void disableTrackinAction();
    void refreshAfterActivation();

private slots:
    // The screenshots-manager hot key: hides a shown gallery, reloads it and
    // shows it.
    void showGallery();

    void updateTrayIcon();
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);

    void saveGeometry();
    void restoreGeometry();
    void onMinimized();
    void onMaximized();
    void hideToTray();

    // Update hooks (UpdateFlow).
    void checkUpdate();
    void onUpdateFound(const QVersionNumber &version);
    void onUpdateNotFound();
    // Starts the update program unattended; false when it did not start.
    bool startUpdate();

    // The settings page: shows it in place of the
    // main form's lists, or asks it to go back when it is shown.
    void goToSettings();

signals:
    void requestTrayIconBlink();
    void requestProjectsUpdate();
    void moved(const QPoint &vec);
    void resized(const QSize &size);
    void virtualScreenGeometryChanged();
    // Asked by the task creator: fetch the project's tags again, or open
    // the tag manager.
    void updateCategory();
    void manageCategory();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The main form of the current sign-in; null while signed out.
    QWidget *mainFormPage() const;
    // The settings page of the current sign-in; null while signed out.
    QWidget *settingsPage() const;
    // The media player that the gallery's viewers share, made on first use
    // (the media back end is loaded only then).
    MediaPlayer *player();
    // Whether a found update may install without asking: the window is
    // hidden, no timer runs and no earlier update failed. Logs the reasons.
    bool canAutoUpdate() const;
    // Installs the update now; when the update program does not start, the
    // offer stays in the status line.
    void beginUpdate();
    // The rectangle moved into, and clipped to, the available area of
    // screenForRect().
    QRect fitRectToScreen(const QRect &rect) const;
    // formMinimumSize, centred on the primary screen's available area when
    // rect is null, else at rect's top-left corner.
    QRect defaultGeometry(const QRect &rect) const;

    void buildParts();
    void connectStartUpRequest();
    void onLoginAuthorized(const QJsonObject &appInit);
    void onAppInitFinished();
    void onAppInitError(BaseAPI *api);
    void showLoginPage(bool resize);
    // The main form's side: built once per sign-in, wired to the window,
    // told that the session has started.
    void createMainForm();
    void destroyMainForm();
    void createSettingsForm();
    void destroySettingsForm();
    void closeSettingsPage();
    // Reloads the hot-key rows of the settings page when there is one.
    void restoreSettingsHotkeys();
    void startMainFormSession(bool isOnline);
    MainForm *form() const;
    // Today's and this month's tracked seconds of the main form.
    int todaySeconds() const;
    int monthSeconds() const;
    void setSessionActionsVisible(bool visible);
    void setSessionHotKeysRegistered(bool on);
    void showFloatingPanelIfAllowed();
    // The e-mail address that names the signed-in user's settings group and
    // cache: the service's address, lower-cased; the last signed-in one
    // while no reply has named it (an offline start).
    QString sessionEmail() const;
    void connectMainFormUpdates(MainForm *mainForm);

    // The window's own widgets.
    MainWindowUi *ui = nullptr;

    LoginForm *m_loginForm = nullptr;
    AppInitAPI *m_appInitApi = nullptr;
    std::unique_ptr<SocketIO> m_socket;
    MediaPlayer *m_player = nullptr;
    ScreenshotsVideoForm *m_gallery = nullptr;
    // The main form of the current sign-in; becomes null when it goes.
    QPointer<QWidget> m_mainForm;
    QPointer<ScreenshotAgreementForm> m_consentPage;
    NewEventAPI *m_newEventApi = nullptr;
    std::unique_ptr<MinimalBarWindow> m_minimalBar;
    EngineClockFactory m_engineClocks;
    bool m_signedIn = false;
    bool m_shownOnce = false;

    // The parts, children of the window.
    WindowGeometry *m_geometry = nullptr;
    TrayControl *m_tray = nullptr;
    UpdateFlow *m_updates = nullptr;
    HookWiring *m_hooks = nullptr;
    // The settings page of the current sign-in; the main form's layout
    // holds it once the form exists.
    SettingsPageHost *m_settingsPages = nullptr;
};
