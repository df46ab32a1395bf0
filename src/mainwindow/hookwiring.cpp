#include "mainwindow/hookwiring.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "capture_frame/captureframe.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/monotonicclock.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "core/usersemaphore.h"
#include "entities/requests/neweventapi.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "mainwindow/mainform.h"
#include "tasks/minimalbarwindow.h"
#include "tracking/keymouseeventstracker.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>

#include <cmath>
#include <memory>

namespace {

constexpr int activityReportMs = 60000;
constexpr int unreadRetryMs = 5000;
constexpr int hookRetryMs = 1000;
constexpr int hookRetries = 4;
// Re-activation after this long reloads the task list; after the shorter
// gap only the unread counts.
constexpr qint64 reloadListAfterMs = 10000;
constexpr qint64 reloadCountsAfterMs = 4000;
// The status of a hook that lacks the desktop's accessibility permission.
constexpr int accessibilityStatus = 64;

} // namespace

HookWiring::HookWiring(QWidget *window, SocketIO *socket, NewEventAPI *newEvents,
                       MinimalBarWindow *miniTimer, Session session)
    : QObject(window)
    , m_window(window)
    , m_socket(socket)
    , m_newEvents(newEvents)
    , m_miniTimer(miniTimer)
    , m_session(std::move(session))
    , m_activationClock(monotonicMs)
    , m_desktopGeometry(usableDesktopGeometry())
{
    m_activityTimer.setInterval(activityReportMs);
    connect(&m_activityTimer, &QTimer::timeout, this, &HookWiring::onActivityTimeout);
    m_unreadRetry.setSingleShot(true);
    m_unreadRetry.setTimerType(Qt::CoarseTimer);
    m_unreadRetry.setInterval(unreadRetryMs);
    connect(&m_unreadRetry, &QTimer::timeout, this, [this] {
        if (m_session.signedIn())
            enqueueApiRequest(m_newEvents);
    });
    connectSocket();
    connect(m_newEvents, &BaseAPI::error, this, [this] {
        if (m_session.signedIn() && !m_unreadRetry.isActive())
            m_unreadRetry.start();
    });
    connect(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::startFailed, this,
            &HookWiring::onKeyMouseTrackerFailed);
    connectHotKeys();
    Globals &hub = Globals::instance();
    connect(&hub, &Globals::recordingStarted, this, &HookWiring::onRecordingStarted);
    connect(&hub, &Globals::recordingStopped, this, &HookWiring::onRecordingStopped);
}

void HookWiring::connectSocket()
{
    connect(m_socket, &SocketIO::socketConnected, this, &HookWiring::onSocketConnected,
            Qt::QueuedConnection);
    connect(
        m_socket, &SocketIO::socketClosed, this, [this] { m_activityTimer.stop(); },
        Qt::QueuedConnection);
    connect(m_socket, &SocketIO::socketClosed, this, [this] {
        if (m_session.signedIn())
            m_socket->reconnect();
    });
    connect(m_socket, &SocketIO::dashboardEvent, m_newEvents, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(m_socket, &SocketIO::dashboardEventRead, m_newEvents, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(m_socket, &SocketIO::projectChanged, this, &HookWiring::projectsUpdateRequested,
            Qt::QueuedConnection);
    connect(m_socket, &SocketIO::userChangeOnline, this, &HookWiring::onUserChangeOnline,
            Qt::QueuedConnection);
}

void HookWiring::bindForm(MainForm *form)
{
    QAction *startStop = Globals::instance().actions()->startStopAction();
    if (GlobalHotKey *hotKey = Globals::instance().settings()->startStopHotKey())
        connect(hotKey, &GlobalHotKey::activated, form, [startStop] {
            if (startStop->isEnabled())
                startStop->trigger();
        });
    connect(startStop, &QAction::triggered, form, &MainForm::startStopTimer);
    // The list reloads when the unread count moves.
    connect(m_newEvents, &NewEventAPI::countChanged, form, [form](int count) {
        form->updateCounts(count);
        form->update();
    });
}

void HookWiring::connectHotKeys()
{
    Settings *settings = Globals::instance().settings();
    if (GlobalHotKey *hotKey = settings->showMainWindowHotKey())
        connect(hotKey, &GlobalHotKey::activated, this, [this] {
            qDebug() << "MainWindow: show main window hot key";
            emit showWindowRequested();
        });
    if (GlobalHotKey *hotKey = settings->screenshotsManagerHotKey())
        connect(hotKey, &GlobalHotKey::activated, this, &HookWiring::galleryRequested);
}

bool HookWiring::isTimerRunning() const
{
    MainForm *form = m_session.form();
    return form && form->isTimerRunning();
}

void HookWiring::reportInUse()
{
    m_inUse = true;
    m_socket->sendActivity(true);
}

void HookWiring::stop()
{
    m_unreadRetry.stop();
    m_activityTimer.stop();
}

void HookWiring::setHookFailureQuestion(std::function<bool(int)> askRetry)
{
    m_askRetryAfterHookFailure = std::move(askRetry);
}

void HookWiring::setRestartSteps(RestartSteps steps)
{
    m_restartSteps = std::move(steps);
}

void HookWiring::setActivationClock(std::function<qint64()> clock)
{
    m_activationClock = std::move(clock);
    m_lastActivation = -1;
}

// --- Restart ------------------------------------------------------------------

// The new process waits on the same semaphore and, finding the marker, takes
// over as the primary instance.
void HookWiring::restartApp()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    RestartSteps steps = m_restartSteps;
    std::shared_ptr<UserSemaphore> semaphore;
    if (!steps.acquire) {
        semaphore = std::make_shared<UserSemaphore>(QStringLiteral("TavoRestartSemaphore"));
        steps.acquire = [semaphore] {
            return semaphore->acquire();
        };
        steps.release = [semaphore] {
            semaphore->release();
        };
    }
    if (!steps.start)
        steps.start = [](const QString &program, const QStringList &args) {
            return QProcess::startDetached(program, args);
        };
    // The new process reads the settings as soon as it runs: what was saved
    // (the scale just applied) is in the file first.
    SettingsWriter::shared().flush();
    const bool acquired = steps.acquire();
    if (!acquired)
        qDebug() << "can't acquire restart semaphore";
    Globals::instance().setRestart(true);
    // Only a slot this process holds is given back: releasing one never
    // taken would let two instances through later.
    if (acquired && steps.release)
        steps.release();
    if (!steps.start(QCoreApplication::applicationFilePath(), arguments)) {
        Globals::instance().setRestart(false);
        qWarning() << "MainWindow::restartApp: the new process did not start; this one goes on";
        return;
    }
    QCoreApplication::quit();
}

// --- Input hook failures -----------------------------------------------------

void HookWiring::onKeyMouseTrackerFailed(int status)
{
    const int before = m_hookFailures++;
    if (before < hookRetries) {
        qInfo().noquote() << "uiohookworker error" << status << ", retrying...";
        QTimer::singleShot(hookRetryMs, KeyMouseEventsTracker::instance(),
                           [] { KeyMouseEventsTracker::instance()->start(); });
        return;
    }
    qInfo().noquote() << "uiohookworker error" << status << ", showing dialog...";
    bool retry = false;
    if (m_askRetryAfterHookFailure) {
        retry = m_askRetryAfterHookFailure(status);
    } else if (status == accessibilityStatus) {
        retry = QMessageBox::information(
                    m_window, QCoreApplication::translate("MainWindow", "Enable Accessibility"),
                    QCoreApplication::translate(
                        "MainWindow",
                        "In order to track mouse & keyboard activity on macOS\nPlease enable "
                        "Accessibility for Tavo in:\nSystem "
                        "Preferences->Security & Privacy->Accessibility\nThen click Retry"),
                    QMessageBox::Retry, QMessageBox::Abort)
            == QMessageBox::Retry;
    } else {
        retry = QMessageBox::critical(
                    m_window, QCoreApplication::translate("MainWindow", "KeyMouseEvents Error"),
                    QCoreApplication::translate("MainWindow",
                                                "Error %1 occured. Please call to support")
                        .arg(status),
                    QMessageBox::Retry, QMessageBox::Abort)
            == QMessageBox::Retry;
    }
    if (retry)
        restartApp();
    else
        QCoreApplication::quit();
}

// --- Socket and activity report ---------------------------------------------

void HookWiring::onSocketConnected()
{
    emit projectsUpdateRequested();
    enqueueApiRequest(m_newEvents);
    if (!m_activityTimer.isActive())
        m_activityTimer.start();
}

void HookWiring::onActivityTimeout()
{
    m_inUse = KeyMouseEventsTracker::instance()->isMainWindowInUse();
    if (m_inUse)
        m_socket->sendActivity(true);
}

// Raised or activated while not yet in use: the service hears of it at once.
void HookWiring::reportActivityIfInUse()
{
    if (m_inUse || !m_window->isVisible() || !m_window->isActiveWindow())
        return;
    m_inUse = true;
    m_socket->sendActivity(true);
}

void HookWiring::onUserChangeOnline(qint64 userId, bool isOnline, bool isTimerOnline,
                                    const QString &activity)
{
    UsersCache *users = Globals::instance().usersCache();
    User *user = users->user(int(userId));
    if (!user) {
        users->createUser(int(userId));
        return;
    }
    user->setIsOnline(isOnline);
    user->setIsTimerWorking(isTimerOnline);
    user->setDtaActivity(activity);
    emit user->updated();
}

// --- Refresh after a re-activation ---------------------------------------------

void HookWiring::refreshAfterActivation()
{
    auto *form = m_session.form();
    if (!form)
        return;
    const qint64 now = m_activationClock();
    const qint64 elapsed = m_lastActivation < 0 ? 0 : now - m_lastActivation;
    if (elapsed > reloadListAfterMs)
        form->updateTickets();
    else if (elapsed > reloadCountsAfterMs)
        enqueueApiRequest(m_newEvents);
    m_lastActivation = now;
}

// --- Mini timer window ------------------------------------------------------------

void HookWiring::showFloatingPanelIfAllowed()
{
    Globals &hub = Globals::instance();
    if (m_session.signedIn() && hub.settings()->showFloatingPanel() && hub.isTracking())
        m_miniTimer->show();
}

void HookWiring::showFloatingWindowOnTimerStart()
{
    if (m_miniTimer->isHidden())
        showFloatingPanelIfAllowed();
}

void HookWiring::hideTimerFloatingPanel()
{
    Globals &hub = Globals::instance();
    if (m_session.signedIn() && hub.settings()->showFloatingPanel() && !isTimerRunning())
        m_miniTimer->hide();
    hub.setStartStopActionEnabled(false);
}

void HookWiring::disableTrackingAction()
{
    Globals &hub = Globals::instance();
    if (m_session.signedIn() && hub.settings()->showFloatingPanel() && !isTimerRunning()
        && m_miniTimer->isVisible())
        return;
    hub.setStartStopActionEnabled(false);
}

// --- Recordings --------------------------------------------------------------------

void HookWiring::onRecordingStarted()
{
    Globals &hub = Globals::instance();
    if (m_miniTimer->isVisible()) {
        // What the recording records: the capture window's region.
        const QRect device = hub.captureFrame()->globalSelectionInDevicePixels();
        const qreal ratio = m_window->devicePixelRatioF();
        const QRect logical(
            int(std::lround(device.left() / ratio)), int(std::lround(device.top() / ratio)),
            int(std::lround(device.width() / ratio)), int(std::lround(device.height() / ratio)));
        if (m_miniTimer->geometry().intersects(logical))
            m_miniTimer->hide();
    }
    GlobalActions *actions = hub.actions();
    for (QAction *action :
         {actions->screenshotAction(), actions->captureVideoAction(), actions->quitAction()})
        action->setEnabled(false);
    hub.recordingActive = true;
}

void HookWiring::onRecordingStopped()
{
    Globals &hub = Globals::instance();
    if (m_miniTimer->isHidden())
        showFloatingPanelIfAllowed();
    GlobalActions *actions = hub.actions();
    for (QAction *action :
         {actions->screenshotAction(), actions->captureVideoAction(), actions->quitAction()})
        action->setEnabled(true);
    hub.recordingActive = false;
}

// Without continuous recording, a recording does not survive a change of the
// desktop: the capture-video action ends it.
void HookWiring::onDesktopChangedWhileRecording()
{
    Globals &hub = Globals::instance();
    if (hub.settings()->allowContinuousRecord() || !hub.recordingActive)
        return;
    const QRect desktop = usableDesktopGeometry();
    if (desktop == m_desktopGeometry)
        return;
    m_desktopGeometry = desktop;
    hub.actions()->captureVideoAction()->trigger();
}
