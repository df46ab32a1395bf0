// The main window's process hooks: restarts, failures of the input hook,
// the realtime socket's connects and pushes, the activity report, the
// refresh after a re-activation, the mini timer window around the timer and
// recordings.
#include "mainwindow.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/monotonicclock.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "core/usersemaphore.h"
#include "entities/requests/neweventapi.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "mainwindow/continuousrecordingcontrol.h"
#include "mainwindow/mainform.h"
#include "tasks/minimalbarwindow.h"
#include "tracking/keymouseeventstracker.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QProcess>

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

void MainWindow::connectProcessHooks()
{
    Globals &hub = Globals::instance();
    m_activityTimer.setInterval(activityReportMs);
    connect(&m_activityTimer, &QTimer::timeout, this, &MainWindow::onActivityTimeout);
    m_unreadRetry.setSingleShot(true);
    m_unreadRetry.setTimerType(Qt::CoarseTimer);
    m_unreadRetry.setInterval(unreadRetryMs);
    connect(&m_unreadRetry, &QTimer::timeout, this, [this] {
        if (m_signedIn)
            enqueueApiRequest(m_newEventApi);
    });
    m_activationClock = monotonicMs;
    m_desktopGeometry = usableDesktopGeometry();

    SocketIO *socket = m_socket.get();
    connect(socket, &SocketIO::socketConnected, this, &MainWindow::onSocketConnected,
            Qt::QueuedConnection);
    connect(
        socket, &SocketIO::socketClosed, this, [this] { m_activityTimer.stop(); },
        Qt::QueuedConnection);
    connect(socket, &SocketIO::socketClosed, this, [this] {
        if (m_signedIn)
            m_socket->reconnect();
    });
    connect(socket, &SocketIO::dashboardEvent, m_newEventApi, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(socket, &SocketIO::dashboardEventRead, m_newEventApi, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(socket, &SocketIO::projectChanged, this, &MainWindow::requestProjectsUpdate,
            Qt::QueuedConnection);
    connect(socket, &SocketIO::userChangeOnline, this, &MainWindow::onUserChangeOnline,
            Qt::QueuedConnection);

    connect(m_newEventApi, &BaseAPI::error, this, [this] {
        if (m_signedIn && !m_unreadRetry.isActive())
            m_unreadRetry.start();
    });
    // The form's own connection reloads its list and repaints it.
    connect(m_newEventApi, &NewEventAPI::countChanged, this, &MainWindow::setNotificationCount);

    connect(KeyMouseEventsTracker::instance(), &KeyMouseEventsTracker::startFailed, this,
            &MainWindow::onKeyMouseTrackerFailed);
    if (GlobalHotKey *hotKey = hub.settings()->showMainWindowHotKey())
        connect(hotKey, &GlobalHotKey::activated, this, [this] {
            qDebug() << "MainWindow: show main window hot key";
            onRaiseMainWindowWithChat();
        });
    if (GlobalHotKey *hotKey = hub.settings()->screenshotsManagerHotKey())
        connect(hotKey, &GlobalHotKey::activated, this, &MainWindow::showGallery);
    connect(&hub, &Globals::recordingStarted, this, &MainWindow::onRecordingStarted);
    connect(&hub, &Globals::recordingStopped, this, &MainWindow::onRecordingStopped);
    connect(this, &MainWindow::virtualScreenGeometryChanged, this,
            &MainWindow::onDesktopChangedWhileRecording);
    // The continuous recorder follows its setting, the save action and the
    // desktop.
    auto *continuous = new ContinuousRecordingControl(this);
    connect(this, &MainWindow::virtualScreenGeometryChanged, continuous,
            &ContinuousRecordingControl::onGeometryChanged);
}

void MainWindow::setHookFailureQuestion(std::function<bool(int)> askRetry)
{
    m_askRetryAfterHookFailure = std::move(askRetry);
}

void MainWindow::setRestartSteps(RestartSteps steps)
{
    m_restartSteps = std::move(steps);
}

void MainWindow::setActivationClock(std::function<qint64()> clock)
{
    m_activationClock = std::move(clock);
    m_lastActivation = -1;
}

void MainWindow::setRecordingRectSource(std::function<QRect()> rect)
{
    m_recordingRect = std::move(rect);
}

// --- Restart ------------------------------------------------------------------

// The new process waits on the same semaphore and, finding the marker, takes
// over as the primary instance.
void MainWindow::restartApp()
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

void MainWindow::onKeyMouseTrackerFailed(int status)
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
                    this, tr("Enable Accessibility"),
                    tr("In order to track mouse & keyboard activity on macOS\nPlease enable "
                       "Accessibility for Tavo in:\nSystem "
                       "Preferences->Security & Privacy->Accessibility\nThen click Retry"),
                    QMessageBox::Retry, QMessageBox::Abort)
            == QMessageBox::Retry;
    } else {
        retry = QMessageBox::critical(this, tr("KeyMouseEvents Error"),
                                      tr("Error %1 occured. Please call to support").arg(status),
                                      QMessageBox::Retry, QMessageBox::Abort)
            == QMessageBox::Retry;
    }
    if (retry)
        restartApp();
    else
        QCoreApplication::quit();
}

// --- Socket and activity report ---------------------------------------------

void MainWindow::onSocketConnected()
{
    emit requestProjectsUpdate();
    enqueueApiRequest(m_newEventApi);
    if (!m_activityTimer.isActive())
        m_activityTimer.start();
}

void MainWindow::onActivityTimeout()
{
    m_inUse = KeyMouseEventsTracker::instance()->isMainWindowInUse();
    if (m_inUse)
        m_socket->sendActivity(true);
}

// Raised or activated while not yet in use: the service hears of it at once.
void MainWindow::reportActivityIfInUse()
{
    if (m_inUse || !isVisible() || !isActiveWindow())
        return;
    m_inUse = true;
    m_socket->sendActivity(true);
}

void MainWindow::onUserChangeOnline(qint64 userId, bool isOnline, bool isTimerOnline,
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

void MainWindow::refreshAfterActivation()
{
    auto *form = qobject_cast<MainForm *>(mainFormPage());
    if (!form)
        return;
    const qint64 now = m_activationClock();
    const qint64 elapsed = m_lastActivation < 0 ? 0 : now - m_lastActivation;
    if (elapsed > reloadListAfterMs)
        form->updateTickets();
    else if (elapsed > reloadCountsAfterMs)
        enqueueApiRequest(m_newEventApi);
    m_lastActivation = now;
}

// --- Mini timer window ------------------------------------------------------------

void MainWindow::showFloatingPanelIfAllowed()
{
    Globals &hub = Globals::instance();
    if (m_signedIn && hub.settings()->showFloatingPanel() && hub.isTracking())
        m_minimalBar->show();
}

void MainWindow::showFloatingWindowOnTimerStart()
{
    if (m_minimalBar->isHidden())
        showFloatingPanelIfAllowed();
}

void MainWindow::hideTimerFloatingPanel()
{
    Globals &hub = Globals::instance();
    if (m_signedIn && hub.settings()->showFloatingPanel() && !isTimerRunning())
        m_minimalBar->hide();
    hub.setStartStopActionEnabled(false);
}

void MainWindow::disableTrackinAction()
{
    Globals &hub = Globals::instance();
    if (m_signedIn && hub.settings()->showFloatingPanel() && !isTimerRunning()
        && m_minimalBar->isVisible())
        return;
    hub.setStartStopActionEnabled(false);
}

// --- Recordings --------------------------------------------------------------------

void MainWindow::onRecordingStarted()
{
    Globals &hub = Globals::instance();
    if (m_minimalBar->isVisible() && m_recordingRect) {
        const QRect device = m_recordingRect();
        const qreal ratio = devicePixelRatioF();
        const QRect logical(
            int(std::lround(device.left() / ratio)), int(std::lround(device.top() / ratio)),
            int(std::lround(device.width() / ratio)), int(std::lround(device.height() / ratio)));
        if (m_minimalBar->geometry().intersects(logical))
            m_minimalBar->hide();
    }
    GlobalActions *actions = hub.actions();
    for (QAction *action :
         {actions->screenshotAction(), actions->captureVideoAction(), actions->quitAction()})
        action->setEnabled(false);
    hub.recordingActive = true;
}

void MainWindow::onRecordingStopped()
{
    Globals &hub = Globals::instance();
    if (m_minimalBar->isHidden())
        showFloatingPanelIfAllowed();
    GlobalActions *actions = hub.actions();
    for (QAction *action :
         {actions->screenshotAction(), actions->captureVideoAction(), actions->quitAction()})
        action->setEnabled(true);
    hub.recordingActive = false;
}

// Without continuous recording, a recording does not survive a change of the
// desktop: the capture-video action ends it.
void MainWindow::onDesktopChangedWhileRecording()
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
