#include "mainwindow/mainwindow.h"

#include "api/accesstokenstore.h"
#include "api/baseapi.h"
#include "api/socketio.h"
#include "capture_frame/captureframe.h"
#include "core/globalactions.h"
#include "core/globalhotkey.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/cachestorage.h"
#include "entities/company.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/user.h"
#include "gallery/screenshotsvideoform.h"
#include "mainwindow/continuousrecordingcontrol.h"
#include "mainwindow/localconfig.h"
#include "mainwindow/loginform.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwindowui.h"
#include "mainwindow/settingspagehost.h"
#include "mainwindow/traycontrol.h"
#include "mainwindow/updateflow.h"
#include "mainwindow/windowgeometry.h"
#include "platform/media/mediaplayer.h"
#include "recording/mediawarmup.h"
#include "settings/settingsform.h"
#include "settings/updatecontroller.h"
#include "tasks/minimalbarwindow.h"
#include "tasks/ticketcreator.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/screenshotagreementform.h"
#include "tracking/timespent.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QPixmapCache>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_socket(std::make_unique<SocketIO>())
    , m_minimalBar(std::make_unique<MinimalBarWindow>())
{
    ui = new MainWindowUi;
    ui->setupUi(this);
    Globals &hub = Globals::instance();
    hub.startInputHelper();
    m_geometry = new WindowGeometry(this);
    connect(m_geometry, &WindowGeometry::virtualScreenGeometryChanged, this,
            &MainWindow::virtualScreenGeometryChanged);
    m_tray = new TrayControl(this,
                             {[this] { return !m_mainForm.isNull(); },
                              [this] { return todaySeconds(); },
                              [this] {
                                  return monthSeconds();
                              }});
    connect(this, &MainWindow::requestTrayIconBlink, m_tray, &TrayControl::startBlink);

    hub.setMainWindow(this);
    hub.setSocketIO(m_socket.get());
    // A refused token signs out once the refusing request's handlers have
    // returned: the sign-out deletes request objects.
    connect(&hub, &Globals::authenticationError, this, &MainWindow::onLogout, Qt::QueuedConnection);

    // Made inside the page stack it joins: added to it from outside, the
    // form and every widget in it would be styled once more.
    m_loginForm = new LoginForm(ui->stackedWidget);
    m_geometry->readSettings();
    readLocalConfig();
    updateTitle();

    // Start-up sets it before any widget exists; setting it again, even
    // unchanged, restyles every widget of the program.
    if (qApp->styleSheet() != appStyleSheet)
        qApp->setStyleSheet(appStyleSheet);
    QPixmapCache::setCacheLimit(51200);

    ui->stackedWidget->addWidget(m_loginForm);
    ui->stackedWidget->setCurrentWidget(ui->checkingAuthenticationPage);

    connect(m_loginForm, &LoginForm::authorized, this, &MainWindow::onLoginAuthorized);
    m_updates = new UpdateFlow({this, ui->statusWidget, ui->updateLabel,
                                [this] { return isTimerRunning(); },
                                [this](int height) {
                                    m_geometry->setStatusLineHeight(height);
                                }},
                               hub.updateController());
    connect(m_updates, &UpdateFlow::versionFound, this, [this](const QVersionNumber &version) {
        if (SettingsForm *page = m_settingsPages->page())
            page->setNewVersion(version);
    });
    connect(hub.updateController(), &UpdateController::updateCancelled, this,
            &MainWindow::initAppFromApi);
    m_settingsPages = new SettingsPageHost({this, ui->stackedWidget, m_minimalBar.get(),
                                            [this] {
                                                return form();
                                            }},
                                           hub.updateController());
    connect(hub.settings(), &Settings::showTimeTrackingElementsChanged, this, [] {
        Globals &globals = Globals::instance();
        globals.setStartStopActionEnabled(globals.settings()->showTimeTrackingElements());
    });

    connectStartUpRequest();
    m_newEventApi = new NewEventAPI(this);
    buildParts();

    connect(m_minimalBar.get(), &MinimalBarWindow::raiseMainWindow, this,
            &MainWindow::onRaiseMainWindow);

    qApp->installEventFilter(hub.appEventFilter());
    installEventFilter(this);

    GlobalActions *actions = hub.actions();
    connect(actions->showMainWindowAction(), &QAction::triggered, this,
            &MainWindow::onRaiseMainWindow);
    connect(actions->quitAction(), &QAction::triggered, qApp, &QCoreApplication::quit);
    connect(m_tray->icon(), &QSystemTrayIcon::activated, this, &MainWindow::onTrayIconActivated);
    hub.setStartStopActionEnabled(false);
    // From the first paint on there is always a capture window, hidden
    // between uses. Building it (its recording controls, the sound devices)
    // waits until the first page is on screen, and so does the keyboard and
    // mouse hook: its two threads and two display connections would compete
    // with the first page for the CPU and the X server. Activity counts only
    // while a timer runs, which takes a signed-in page; the hook's hot keys
    // come a frame later.
    AfterFirstPaint::run(this, [] {
        KeyMouseEventsTracker::instance()->start();
        Globals::instance().wireCaptureFrame();
    });
}

// The process hooks and the continuous recorder, which follow the socket,
// the unread counts, the hot keys and the desktop.
void MainWindow::buildParts()
{
    m_hooks = new HookWiring(this, m_socket.get(), m_newEventApi, m_minimalBar.get(),
                             {[this] { return m_signedIn; },
                              [this] {
                                  return form();
                              }});
    connect(m_hooks, &HookWiring::projectsUpdateRequested, this,
            &MainWindow::requestProjectsUpdate);
    connect(m_hooks, &HookWiring::showWindowRequested, this,
            &MainWindow::onRaiseMainWindowWithChat);
    connect(m_hooks, &HookWiring::galleryRequested, this, &MainWindow::showGallery);
    // The form's own connection reloads its list and repaints it.
    connect(m_newEventApi, &NewEventAPI::countChanged, this, &MainWindow::setNotificationCount);
    connect(this, &MainWindow::virtualScreenGeometryChanged, m_hooks,
            &HookWiring::onDesktopChangedWhileRecording);
    auto *continuous = new ContinuousRecordingControl(this);
    connect(this, &MainWindow::virtualScreenGeometryChanged, continuous,
            &ContinuousRecordingControl::onGeometryChanged);
}

MainWindow::~MainWindow()
{
    m_socket->disconnect();
    QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
    m_tray->close();
    m_updates->close();
    m_geometry->writeSettings();
    delete m_mainForm.data();
    delete m_loginForm;
    delete ui;
}

void MainWindow::connectStartUpRequest()
{
    m_appInitApi = new AppInitAPI(this);
    connect(m_appInitApi, &AppInitAPI::beforeReturningFinished, this, [this] {
        createSettingsForm();
        createMainForm();
    });
    connect(m_appInitApi, &BaseAPI::finished, this, &MainWindow::onAppInitFinished);
    connect(m_appInitApi, &BaseAPI::error, this, &MainWindow::onAppInitError);
}

QString MainWindow::sessionEmail() const
{
    const QString email = Globals::instance().options()->currentUser().email();
    return User::normalizedEmail(email.isEmpty() ? LoginForm::lastEmail() : email);
}

// --- The main form --------------------------------------------------------

// The main window's side of the main form: built once per sign-in, wired to
// the window, deleted at sign-out.
QWidget *MainWindow::mainFormPage() const
{
    return m_mainForm;
}

MainForm *MainWindow::form() const
{
    return static_cast<MainForm *>(m_mainForm.data());
}

bool MainWindow::isTimerRunning() const
{
    return m_mainForm && form()->isTimerRunning();
}

void MainWindow::createMainForm()
{
    if (m_mainForm)
        return;
    auto *mainForm
        = new MainForm(m_appInitApi, m_newEventApi, sessionEmail(), nullptr, m_engineClocks);
    m_mainForm = mainForm;
    if (QWidget *page = settingsPage()) {
        mainForm->setSettingsPage(page);
        page->hide();
    }
    ui->stackedWidget->addWidget(mainForm);

    connect(mainForm, &MainForm::logout, this, &MainWindow::onLogout);
    connect(mainForm, &MainForm::raiseMainWindow, this, &MainWindow::onRaiseMainWindow);
    connect(mainForm, &MainForm::trackingActionDisableRequested, this,
            &MainWindow::disableTrackinAction);
    connect(mainForm, &MainForm::needScreenshotAgreement, this,
            &MainWindow::showScreenshotAgreement);
    connect(mainForm, &MainForm::timerStarted, this, &MainWindow::showFloatingWindowOnTimerStart);
    connect(mainForm, &MainForm::updateUserName, this, &MainWindow::updateTitle);
    connect(mainForm, &MainForm::goToSettings, this, &MainWindow::goToSettings);
    mainForm->bindMiniTimerWindow(m_minimalBar.get());
    connectMainFormUpdates(mainForm);

    connect(mainForm, &MainForm::currentProjectChanged, this, &MainWindow::closeSettingsPage);
    connect(this, &MainWindow::requestProjectsUpdate, mainForm, &MainForm::updateProjects);
    connect(this, &MainWindow::updateCategory, mainForm,
            [mainForm] { mainForm->onUpdateCategory(0); });
    connect(this, &MainWindow::manageCategory, mainForm, &MainForm::onManageCategories);
    // The form's task creator asks through the window, as the form's other
    // parts do.
    if (auto *creator = qobject_cast<TicketCreator *>(Globals::instance().ticketCreator())) {
        connect(creator, &TicketCreator::manageTagsRequested, this, &MainWindow::manageCategory);
        connect(creator, &TicketCreator::tagCreated, this, &MainWindow::updateCategory);
    }
    Settings *settings = Globals::instance().settings();
    connect(settings, &Settings::hotkeysUpdated, this, &MainWindow::updateTrayIcon,
            Qt::UniqueConnection);
    updateTrayIcon();
    connect(mainForm, &MainForm::spentTimeUpdated, this, &MainWindow::updateTitle);
    connect(mainForm, &MainForm::doingSyncAll, this, &MainWindow::saveGeometry);
    connect(mainForm, &MainForm::timerStarted, this, &MainWindow::updateTrayIcon);
    connect(mainForm, &MainForm::timerStarted, m_tray, &TrayControl::restartWatchdog);
    connect(mainForm, &MainForm::timerStopped, this, &MainWindow::updateTrayIcon);
    m_hooks->bindForm(mainForm);

    UpdateController *updates = Globals::instance().updateController();
    connect(updates, &UpdateController::updateFound, mainForm, &MainForm::onUpdateFound);
    connect(updates, &UpdateController::updateNotFound, mainForm, &MainForm::onUpdateNotFound);
    qInfo() << "MainWindow: main form created";
}

void MainWindow::connectMainFormUpdates(MainForm *mainForm)
{
    connect(mainForm, &MainForm::startUpdate, this, &MainWindow::beginUpdate);
    // With the form as context: the tray follows while a form exists.
    connect(Globals::instance().updateController(), &UpdateController::updateFound, mainForm,
            [this] { updateTrayIcon(); });
}

void MainWindow::startMainFormSession(bool isOnline)
{
    MainForm *mainForm = form();
    if (!mainForm)
        return;
    mainForm->onLogin();
    // Online, the start-up reply reaches the form on its own, right after
    // this; an offline sign-in has no reply and runs on the cached data.
    if (!isOnline)
        mainForm->onAppInit();
}

void MainWindow::destroyMainForm()
{
    QWidget *page = mainFormPage();
    if (!page)
        return;
    ui->stackedWidget->removeWidget(page);
    delete page;
}

int MainWindow::todaySeconds() const
{
    const TimeSpent *spent = m_mainForm ? form()->spentTime() : nullptr;
    return spent ? spent->todaySeconds() : 0;
}

int MainWindow::monthSeconds() const
{
    const TimeSpent *spent = m_mainForm ? form()->spentTime() : nullptr;
    return spent ? spent->monthSeconds() : 0;
}

// --- The settings page ----------------------------------------------------

// The main window's side of the settings page: one page per sign-in, wired
// to the window's update, restart and sign-out hooks, shown in place of the
// main form's lists, deleted at sign-out.
void MainWindow::createSettingsForm()
{
    SettingsForm *page = m_settingsPages->create(m_updates->offeredVersion());
    if (!page)
        return;
    connect(page, &SettingsForm::startUpdate, this, &MainWindow::beginUpdate);
    connect(page, &SettingsForm::checkUpdate, this, &MainWindow::checkUpdate);
    connect(page, &SettingsForm::back, this, &MainWindow::closeSettingsPage);
    connect(page, &SettingsForm::goToLoginPage, this, &MainWindow::onLogout);
    connect(page, &SettingsForm::restartRequested, this, &MainWindow::restartApp);
    connect(page, &SettingsForm::changelogRequested, this, &MainWindow::showChangelog);
}

void MainWindow::destroySettingsForm()
{
    m_settingsPages->destroy();
}

QWidget *MainWindow::settingsPage() const
{
    return m_settingsPages->page();
}

void MainWindow::restoreSettingsHotkeys()
{
    m_settingsPages->restoreHotkeys();
}

void MainWindow::goToSettings()
{
    m_settingsPages->toggle();
}

void MainWindow::closeSettingsPage()
{
    m_settingsPages->close();
}

// --- Sign-in ----------------------------------------------------------------

void MainWindow::initAppFromApi()
{
    qInfo() << "MainWindow: initAppFromApi";
    if (Globals::instance().options()->accessToken().isEmpty()) {
        showLoginPage(true);
        return;
    }
    if (!m_appInitApi->isBusy())
        m_appInitApi->enqueue();
    // The main form that the start-up call leads to makes voice recorders:
    // their library and GStreamer get ready while the call is out.
    MediaWarmUp::shared().start();
}

void MainWindow::onLoginAuthorized(const QJsonObject &appInit)
{
    // The sign-in reply carries the start-up data: it takes the start-up
    // call's road from here, without a call.
    m_appInitApi->parseAppInit(appInit);
    emit m_appInitApi->finished();
}

void MainWindow::onAppInitFinished()
{
    qInfo() << "MainWindow: appInitAPI finished";
    Options *options = Globals::instance().options();
    if (options->companyId().isEmpty() && m_appInitApi->company()) {
        options->setCompanyId(m_appInitApi->company()->uid());
        options->setTimezoneOffset(m_appInitApi->company()->timezoneOffset());
    }
    if (!m_signedIn)
        onAuthorized(true);
    else
        restoreSettingsHotkeys();
    if (m_gallery)
        emit m_gallery->updateThumbsCache();
}

void MainWindow::onAppInitError(BaseAPI *api)
{
    qInfo() << "MainWindow: appInitAPI finished with error";
    if (api->isNetworkError()) {
        // Offline: on with the stored token and the cached data.
        if (!m_signedIn)
            onAuthorized(false);
        else
            restoreSettingsHotkeys();
        return;
    }
    qInfo().noquote() << "m_appInitApi error" << api->statusCode() << api->errorMessage();
    showLoginPage(true);
}

void MainWindow::onAuthorized(bool isOnline)
{
    qInfo() << "MainWindow::onAuthorized" << (isOnline ? "online" : "offline");
    m_tray->showIcon();
    m_geometry->sizeForMainForm(mainFormPage());
    setSessionActionsVisible(true);
    setSessionHotKeysRegistered(true);
    createSettingsForm();
    restoreSettingsHotkeys();
    createMainForm();
    startMainFormSession(isOnline);
    if (!m_socket->isConnected())
        m_socket->connect();
    m_signedIn = true;
    m_newEventApi->enqueue();

    if (QWidget *form = mainFormPage()) {
        ui->stackedWidget->setCurrentWidget(form);
        qInfo() << "MainWindow: main form page current";
    }
    if (!m_shownOnce)
        return; // a hidden start stays hidden until the user raises it
    show();
    if (mainFormPage())
        mainFormPage()->update();
}

void MainWindow::setSessionActionsVisible(bool visible)
{
    GlobalActions *actions = Globals::instance().actions();
    actions->startStopAction()->setVisible(visible);
    actions->screenshotAction()->setVisible(visible);
    actions->captureVideoAction()->setVisible(visible);
    if (!visible)
        return;
    actions->showMainWindowAction()->setVisible(true);
    actions->continuousRecordingAction()->setVisible(true);
    actions->saveLastRecordingAction()->setVisible(
        Globals::instance().settings()->allowContinuousRecord());
}

void MainWindow::setSessionHotKeysRegistered(bool on)
{
    Settings *settings = Globals::instance().settings();
    for (GlobalHotKey *hotKey : {settings->videoRecordHotKey(), settings->captureFrameHotKey(),
                                 settings->screenshotsManagerHotKey()}) {
        if (hotKey)
            hotKey->setRegistered(on);
    }
}

// --- Sign-out ---------------------------------------------------------------

void MainWindow::onLogout()
{
    // Several refused requests in a row each ask; one sign-out answers all.
    m_appInitApi->abort();
    m_newEventApi->abort();
    const bool hadToken = !Globals::instance().options()->accessToken().isEmpty();
    if (m_signedIn) {
        qInfo() << "MainWindow::onLogout";
        CacheStorage::instance().setSynchronousWrite(true);
        setNotificationCount(0);
        m_signedIn = false;
        m_socket->disconnect();
        Globals::instance().setStartStopActionEnabled(false);
        m_hooks->stop();
        destroySettingsForm();
        destroyMainForm();
        // The mini timer belonged to the form's session: its buttons lead
        // nowhere now.
        m_minimalBar->hide();
        if (m_gallery)
            m_gallery->hideAndClear();
    }
    if (hadToken) {
        Globals::instance().options()->accessToken().clear();
        removeAccessToken();
    }
    if (ui->stackedWidget->currentWidget() != m_loginForm || !m_geometry->isSignInSized())
        showLoginPage(true);
}

void MainWindow::showLoginPage(bool resize)
{
    Globals::instance().options()->currentUser().fromJson(QJsonObject());
    updateTitle();
    setSessionActionsVisible(false);
    setSessionHotKeysRegistered(false);

    if (resize)
        m_geometry->sizeForSignIn();
    ui->stackedWidget->setCurrentWidget(m_loginForm);
    show();
    raise();
    activateWindow();
    qInfo() << "MainWindow: sign-in page shown";
}

// --- Consent ----------------------------------------------------------------

void MainWindow::showScreenshotAgreement()
{
    if (!m_consentPage) {
        m_consentPage = new ScreenshotAgreementForm;
        ui->stackedWidget->addWidget(m_consentPage);
        connect(m_consentPage, &ScreenshotAgreementForm::agree, this, [this] {
            SettingsWriter::shared().setValue(AppInitAPI::userGroup(sessionEmail())
                                                  + QLatin1Char('/') + agreeToScreenshotKey,
                                              true);
            // The start the user asked for goes ahead; the shared action may
            // still be disabled (no task opened yet), so the form is asked
            // directly rather than through it.
            if (auto *form = qobject_cast<MainForm *>(mainFormPage())) {
                ui->stackedWidget->setCurrentWidget(form);
                form->startStopTimer();
            }
        });
        connect(m_consentPage, &ScreenshotAgreementForm::noAgree, this, [this] {
            if (QWidget *form = mainFormPage())
                ui->stackedWidget->setCurrentWidget(form);
        });
    }
    ui->stackedWidget->setCurrentWidget(m_consentPage);
    onRaiseMainWindow();
}

// --- Instance messages ------------------------------------------------------

namespace {

// How long a quit waits for a recording to finish its file.
constexpr int kRecordingEndMs = 15000;

} // namespace

void MainWindow::quitAfterRecording()
{
    Globals &hub = Globals::instance();
    CaptureFrame *frame = hub.captureFrame();
    if (frame->mode() != CaptureFrame::Recording) {
        QCoreApplication::quit();
        return;
    }
    qInfo() << "MainWindow: ending the screen recording before quitting";
    // A recorder that never reports its end does not keep the program; both
    // ways end with the timer, and their connections with it.
    auto *bound = new QTimer(qApp);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, bound, [bound] {
        qWarning() << "MainWindow: the screen recording did not end in time; quitting";
        bound->deleteLater();
        QCoreApplication::quit();
    });
    QObject::connect(&hub, &Globals::recordingStopped, bound, [bound] {
        bound->deleteLater();
        QCoreApplication::quit();
    });
    bound->start(kRecordingEndMs);
    frame->stopRecording();
}

void MainWindow::onInstanceMessage(quint32, const QByteArray &message)
{
    qInfo().noquote() << "Received '" + QString::fromUtf8(message)
            + "' message from another instance";
    if (message == "uninstall") {
        Globals::instance().setUninstalling(true);
        quitAfterRecording();
    } else if (message == "quit") {
        quitAfterRecording();
    } else if (message == "raise") {
        onRaiseMainWindow();
    }
}

MediaPlayer *MainWindow::player()
{
    if (!m_player)
        m_player = new MediaPlayer(this);
    return m_player;
}

void MainWindow::showGallery()
{
    if (!m_gallery) {
        m_gallery = new ScreenshotsVideoForm(this, [this] { return player(); });
        m_gallery->setWindowFlags((Qt::Dialog | Qt::WindowStaysOnTopHint)
                                  & ~Qt::WindowContextHelpButtonHint);
        m_gallery->setWindowModality(Qt::NonModal);
        m_gallery->setWindowTitle(tr("My Screenshots and Videos"));
        m_gallery->setStyleSheet(
            QStringLiteral("ScreenshotsVideoForm{background-color: #434343;}"));
        m_gallery->hide();
        // Made after the start-up reply: its start-up work runs now.
        if (m_signedIn)
            emit m_gallery->updateThumbsCache();
    }
    if (m_gallery->isVisible())
        m_gallery->hide();
    m_gallery->updateFromServer();
    m_gallery->show();
}

// --- Tray and title ---------------------------------------------------------

void MainWindow::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        onRaiseMainWindow();
}

void MainWindow::setNotificationCount(int notificationCount)
{
    if (m_tray->setNotificationCount(notificationCount))
        emit requestTrayIconBlink();
}

void MainWindow::updateTrayIcon()
{
    m_tray->updateIcon();
}

void MainWindow::updateTitle()
{
    m_tray->updateTitle();
}

// --- Geometry ---------------------------------------------------------------

QRect MainWindow::rememberedGeometry() const
{
    return m_geometry->remembered();
}

QScreen *MainWindow::screenForRect(const QRect &rect) const
{
    return m_geometry->screenForRect(rect);
}

QRect MainWindow::fitRectToScreen(const QRect &rect) const
{
    return m_geometry->fitRectToScreen(rect);
}

QRect MainWindow::defaultGeometry(const QRect &rect) const
{
    return m_geometry->defaultGeometry(rect);
}

void MainWindow::saveGeometry()
{
    m_geometry->save();
}

void MainWindow::restoreGeometry()
{
    m_geometry->restore();
}

// --- Window events ----------------------------------------------------------

void MainWindow::moveEvent(QMoveEvent *event)
{
    if (isVisible())
        saveGeometry();
    QMainWindow::moveEvent(event);
    emit moved(event->pos() - event->oldPos());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    saveGeometry();
    QMainWindow::resizeEvent(event);
    emit resized(size());
}

void MainWindow::showEvent(QShowEvent *event)
{
    qDebug() << "MainWindow showEvent";
    QMainWindow::showEvent(event);
    m_shownOnce = true;
    refreshAfterActivation();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    m_updates->updateOnHide();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    qDebug() << "MainWindow closeEvent";
    m_hooks->setNotInUse();
    if (QWidget *page = settingsPage(); page && page->isVisible()) {
        Settings *settings = Globals::instance().settings();
        settings->save();
        settings->uploadToServer();
    }
    if (!Globals::instance().captureFrame()->isVisible())
        saveGeometry();
    if (Globals::instance().settings()->closeToTray()) {
        hideToTray();
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        m_hooks->reportActivityIfInUse();
        // Back after a while: the lists catch up.
        if (isActiveWindow())
            refreshAfterActivation();
        break;
    case QEvent::WindowStateChange:
        if (windowState() & Qt::WindowMinimized) {
            event->accept();
            onMinimized();
        }
        break;
    case QEvent::LanguageChange:
        ui->retranslateUi(this);
        break;
    default:
        break;
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::FocusIn)
            qDebug() << "MainWindow focus in";
        else if (event->type() == QEvent::FocusOut)
            qDebug() << "MainWindow focus out";
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Hiding and raising -----------------------------------------------------

void MainWindow::onMinimized()
{
    saveGeometry();
    if (Globals::instance().settings()->minimizeToTray()) {
        hideToTray();
        return;
    }
    if (!(windowState() & Qt::WindowMinimized))
        showMinimized();
    showFloatingPanelIfAllowed();
}

void MainWindow::onMaximized()
{
    m_geometry->toggleMaximized();
}

void MainWindow::hideToTray()
{
    m_geometry->hideRemembering();
    if (m_geometry->takeMinimizedNotification()) {
        m_tray->icon()->showMessage(
            tr("Minimized to tray"),
            tr("Tavo is still running in system tray.\nYou can change this from settings page."),
            QSystemTrayIcon::Information, 10000);
    }
    showFloatingPanelIfAllowed();
}

void MainWindow::onRaiseMainWindow()
{
    m_geometry->raise();
    m_hooks->reportInUse();
}

void MainWindow::onRaiseMainWindowWithChat()
{
    if (!m_geometry->bringToFront() && m_geometry->wantsRaiseWhenHidden())
        onRaiseMainWindow();
}

// --- Updates ----------------------------------------------------------------

void MainWindow::checkUpdate()
{
    m_updates->checkUpdate();
}

void MainWindow::onUpdateFound(const QVersionNumber &version)
{
    m_updates->onUpdateFound(version);
}

void MainWindow::onUpdateNotFound()
{
    m_updates->onUpdateNotFound();
}

bool MainWindow::canAutoUpdate() const
{
    return m_updates->canAutoUpdate();
}

void MainWindow::beginUpdate()
{
    m_updates->beginUpdate();
}

bool MainWindow::startUpdate()
{
    return m_updates->startUpdate();
}

void MainWindow::showChangelog()
{
    // Not over a capture in progress.
    if (m_mainForm && Globals::instance().captureFrame()->isVisible())
        return;
    QScreen *screen = screenForRect(geometry());
    m_updates->showChangelog(screen ? screen->geometry() : QRect(QPoint(0, 0), size()));
}

// --- Process hooks ----------------------------------------------------------

void MainWindow::restartApp()
{
    m_hooks->restartApp();
}

void MainWindow::onKeyMouseTrackerFailed(int status)
{
    m_hooks->onKeyMouseTrackerFailed(status);
}

void MainWindow::refreshAfterActivation()
{
    m_hooks->refreshAfterActivation();
}

void MainWindow::showFloatingPanelIfAllowed()
{
    m_hooks->showFloatingPanelIfAllowed();
}

void MainWindow::showFloatingWindowOnTimerStart()
{
    m_hooks->showFloatingWindowOnTimerStart();
}

void MainWindow::hideTimerFloatingPanel()
{
    m_hooks->hideTimerFloatingPanel();
}

void MainWindow::disableTrackinAction()
{
    m_hooks->disableTrackingAction();
}
