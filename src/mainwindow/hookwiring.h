#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>

class MainForm;
class MinimalBarWindow;
class NewEventAPI;
class QWidget;
class SocketIO;

// The main window's process hooks: restarts and failures of the input
// hook, the realtime socket's connects and pushes, the activity report and
// the retry of the unread counts, the refresh after a re-activation, the
// mini timer window around the timer and recordings, and the end of a
// recording when the desktop changes under it.
class HookWiring : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        std::function<bool()> signedIn;
        // The main form of the current sign-in; null while signed out.
        std::function<MainForm *()> form;
    };
    // Seams (tests replace them): the restart's semaphore and detached start.
    struct RestartSteps
    {
        std::function<bool()> acquire;
        std::function<void()> release;
        std::function<bool(const QString &program, const QStringList &arguments)> start;
    };

    HookWiring(QWidget *window, SocketIO *socket, NewEventAPI *newEvents,
               MinimalBarWindow *miniTimer, Session session);

    // The question after repeated input-hook failures, the clock of the
    // activation refresh (monotonic milliseconds).
    void setHookFailureQuestion(std::function<bool(int status)> askRetry);
    void setRestartSteps(RestartSteps steps);
    void setActivationClock(std::function<qint64()> clock);
    void setActivityInterval(int ms) { m_activityTimer.setInterval(ms); }
    bool isActivityReportRunning() const { return m_activityTimer.isActive(); }
    bool isUnreadRetryPending() const { return m_unreadRetry.isActive(); }

    void restartApp();
    void onKeyMouseTrackerFailed(int status);
    void refreshAfterActivation();
    // The window counts as in use; the service hears of it.
    void reportInUse();
    // Raised or activated while not yet in use: the service hears of it.
    void reportActivityIfInUse();
    void setNotInUse() { m_inUse = false; }
    // Signed out: no retry, no report.
    void stop();
    // A new sign-in's form: the start/stop hot key and the shared action
    // start and stop its timer, and its list follows the unread count.
    void bindForm(MainForm *form);

    void showFloatingPanelIfAllowed();
    void showFloatingWindowOnTimerStart();
    void hideTimerFloatingPanel();
    void disableTrackingAction();
    void onDesktopChangedWhileRecording();

signals:
    void projectsUpdateRequested();
    // The show-main-window and screenshots-manager hot keys.
    void showWindowRequested();
    void galleryRequested();

private:
    void connectSocket();
    void connectHotKeys();
    void onSocketConnected();
    void onActivityTimeout();
    void onUserChangeOnline(qint64 userId, bool isOnline, bool isTimerOnline,
                            const QString &activity);
    void onRecordingStarted();
    void onRecordingStopped();
    bool isTimerRunning() const;

    QWidget *m_window;
    SocketIO *m_socket;
    NewEventAPI *m_newEvents;
    MinimalBarWindow *m_miniTimer;
    Session m_session;
    bool m_inUse = false;
    // The activity report runs while the socket is connected.
    QTimer m_activityTimer;
    // One retry of a failed unread-events request at a time, while signed in.
    QTimer m_unreadRetry;
    int m_hookFailures = 0;
    std::function<bool(int)> m_askRetryAfterHookFailure;
    RestartSteps m_restartSteps;
    std::function<qint64()> m_activationClock;
    qint64 m_lastActivation = -1;
    QRect m_desktopGeometry;
};
