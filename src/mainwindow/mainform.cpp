#include "mainform.h"
#include "ui_mainform.h"

#include "api/socketio.h"
#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentslist.h"
#include "comments/commentsmodel.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/comment.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "mainwindow/accountbuttons.h"
#include "mainwindow/commentspage.h"
#include "mainwindow/formappearance.h"
#include "mainwindow/formselection.h"
#include "mainwindow/projectchoice.h"
#include "mainwindow/projectspane.h"
#include "mainwindow/sessioncache.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/taskentry.h"
#include "mainwindow/tasklists.h"
#include "mainwindow/timerflow.h"
#include "settings/settingsform.h"
#include "tasks/currenttaskbar.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketcreator.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"
#include "tracking/timespent.h"
#include "widgets/clickablelabel.h"
#include "widgets/tooltip.h"
#include "widgets/tooltipwidget.h"

#include <QAction>
#include <QDebug>
#include <QElapsedTimer>
#include <QMessageBox>

MainForm::MainForm(AppInitAPI *appInitApi, NewEventAPI *newEventApi, QString userEmail,
                   QWidget *parent, EngineClockFactory engineClocks)
    : QWidget(parent)
    , ui(new Ui::MainForm)
    , companies(Globals::instance().companies())
    , projects(Globals::instance().projects())
    , tickets(Globals::instance().tickets())
    , projectsApi(new ProjectsAPI(projects, this))
    , projectsModel(new ProjectsModel(projects, this))
    , projectsProxy(new ProjectsModelProxy(projectsModel, this))
    , lists(createTaskLists())
    , appInitApi(appInitApi)
    , taskManager(companies, projects, tickets)
    , userEmail(std::move(userEmail))
    , unreadTicketCommentsApi(new UnreadTicketCommentsAPI(tickets, this))
    , newEventApi(newEventApi)
    , comments(new EntityCollection(newComment, this))
    , commentsApi(new CommentsAPI(comments, this))
{
    projectsProxy->setDynamicSortFilter(true);

    ui->setupUi(this);
    sessionCache = std::make_unique<SessionCache>(
        companies, projects, tickets, &taskManager, ui->ticketFilter, ui->assigneeFilter, [this] {
            return SessionCache::Shown {currentCompanyId, currentProjectId, lists->isSearching()};
        });
    FormAppearance::styleLists(ui, this);
    lists->setUpTicketCreator();
    FormAppearance::styleFilters(ui, this);
    createTags();
    createLists();
    connectLists();
    lists->connectSearch();
    selection->watchPanePaint();
    // The project's name beside the narrow pane, in a label of the form.
    ui->projectsListView->viewport()->installEventFilter(new ToolTip(this, this));

    Globals &globals = Globals::instance();
    globals.setControlBar(ui->controlBarWidget);
    globals.setHintWidget(ui->hintWidget);

    CacheStorage::instance().initDb();
    showStoreNotice();
    loadCachedData();

    // Nothing before this point may use the engine.
    createEngine(engineClocks);
    connectEngine();
    connectNotices();

    connectAccount();
    updateFiltersPage();
    updateStartStopActionName();
    syncCurrentTaskAndTimers();
    setUpCommentsPage();
    commentsPage->connectPage();
    globals.setCommentsControlBar(ui->commentsControlBarWidget);
    selectFirstProjectPending = true;
    connect(this, &MainForm::projectLoaded, selection, &FormSelection::onProjectLoaded);
    tags->connectPage();
    ui->ticketsWidget->createShadows();
}

MainForm::~MainForm()
{
    tags->removeFilters();
    // Hidden while its parts still exist: the hide events of a form that is
    // shown would otherwise reach its handlers after the widgets are gone.
    hide();
    // A timer that runs until sign-out ends now, before its task is stored.
    stopTimerAt();
    storeAllCaches();
    // The engine stops a running timer as it goes, while its queue can still
    // write to the cache.
    delete timeSpent;
    delete timeManager;
    CacheStorage::instance().close();
    // The parts that watch the form's widgets and read its widget table go
    // before the table does.
    delete commentsPage;
    delete tags;
    delete timer;
    delete entry;
    delete selection;
    delete account;
    delete ui;
}

void MainForm::setSettingsPage(QWidget *page)
{
    settingsPage = page;
    ui->horizontalLayout_3->insertWidget(2, page, 1);
}

void MainForm::setListsHidden(bool hidden)
{
    ui->splitter->setHidden(hidden);
}

void MainForm::setAnimationClock(AnimationClock *clock)
{
    commentsPage->setClock(clock);
    tags->setClock(clock);
}

// --- The parts and their wiring --------------------------------------------

// The main form's side of the task list: what the lists ask of the form.
TaskLists *MainForm::createTaskLists()
{
    TaskLists::Form form;
    form.openTask = [this](int ticketId) {
        onEnterTicketCommentsById(ticketId);
    };
    form.showProject = [this](int projectId) {
        setCurrentProject(projectId);
        companyChosenByUser = false;
    };
    form.currentProject = [this] {
        return currentProjectId;
    };
    form.pageArrived = [this] {
        selectTicketByCurrentTask();
        tickets->setCacheKey(sessionCache->ticketsCacheKey());
        storeTickets();
        emit ticketsLoaded();
    };
    form.restoreList = [this] {
        restoreTickets();
    };
    form.lookupFailed = [this] {
        commentsTicketId = -2;
    };
    Globals &globals = Globals::instance();
    return new TaskLists(ui, tickets, projects, globals.options(), &globals.formMemory(),
                         std::move(form), {companyChosenByUser, currentTaskBar}, this);
}

void MainForm::createTags()
{
    TagsController::Form form;
    form.currentProject = [this] {
        return currentProjectId;
    };
    form.openTaskProject = [this] {
        return commentsProjectId;
    };
    form.openTask = [this] {
        return commentsTicketId;
    };
    form.enterTask = [this](int ticketId) {
        onEnterTicketCommentsById(ticketId);
    };
    form.leaveTask = [this] {
        onLeaveTicketComments();
    };
    tags = new TagsController(ui, lists->api(), lists->ticketCreator(), std::move(form), this);
}

// The entry to a task's comments, the company and project shown, the account.
void MainForm::createLists()
{
    TaskEntry::Form entryForm;
    entryForm.timerRunning = [this] {
        return isTimerRunning();
    };
    entryForm.showProject = [this](int projectId) {
        setCurrentProjectInGui(projectId);
    };
    entryForm.disableTrackingAction = [this] {
        emit trackingActionDisableRequested();
    };
    entry = new TaskEntry(
        ui, tickets, projects, comments, commentsApi, lists, tags,
        {commentsTicketId, commentsProjectId, currentProjectId, commentsPage, currentTaskBar},
        std::move(entryForm), this);

    FormSelection::Form form;
    form.restoreTickets = [this] {
        restoreTickets();
    };
    form.closeSettings = [this] {
        if (settingsPage && settingsPage->isVisible())
            if (auto *page = qobject_cast<SettingsForm *>(settingsPage))
                emit page->back();
    };
    selection = new FormSelection(
        ui, {companies, projects, tickets, projectsApi, projectsModel, projectsProxy, appInitApi},
        {currentCompanyId, currentProjectId, companyChosenByUser, selectFirstProjectPending,
         companyProjectsStored},
        sessionCache.get(), lists, tags, entry, userEmail, std::move(form), this);
    connect(selection, &FormSelection::projectLoaded, this, &MainForm::projectLoaded);
    connect(selection, &FormSelection::ticketsLoaded, this, &MainForm::ticketsLoaded);
    connect(selection, &FormSelection::currentCompanyChanged, this,
            &MainForm::currentCompanyChanged);
    connect(selection, &FormSelection::currentProjectChanged, this,
            &MainForm::currentProjectChanged);
    lists->setUpView();
    account
        = new AccountButtons(ui, companies, {currentCompanyId, currentTaskBar, updateNotice}, this);
}

// The list connections, in the order their handlers must run.
void MainForm::connectLists()
{
    selection->connectLists();
    lists->connectModel();
    selection->connectCompanyUpdates();
    // Every start-up reply reaches the form here; the window calls onAppInit()
    // itself only for an offline sign-in, which has no reply.
    connect(appInitApi, &BaseAPI::finished, this, &MainForm::onAppInit);
    // A failed projects request leaves the cached projects.
    lists->connectList();

    connect(ui->avatarLabel, &ClickableLabel::clicked, this, &MainForm::goToSettings);
    connect(&Globals::instance().options()->currentUser(), &User::updated, this,
            &MainForm::updateAvatar);
    connect(ui->syncLabel, &ClickableLabel::clicked, this, &MainForm::syncAll);
    connect(ui->ticketFilter, &ComboBox::activated, this, &MainForm::onFiltersChanged);
    connect(ui->assigneeFilter, &ComboBox::activated, this, &MainForm::onFiltersChanged);
    lists->connectControlBar();
    ui->syncLabel->connectApi(projectsApi);
    ui->syncLabel->connectApi(lists->api());

    if (SocketIO *socket = Globals::instance().socketIO()) {
        connect(socket, &SocketIO::socketConnected, ui->syncLabel, &SyncButton::exitAnimation,
                Qt::QueuedConnection);
        connect(socket, &SocketIO::socketClosed, ui->syncLabel, &SyncButton::enterAnimation,
                Qt::QueuedConnection);
    }
    selection->pane()->followRefresh(projectsApi, newEventApi);
}

// Step after the cached data: nothing before it may use the engine.
void MainForm::createEngine(const EngineClockFactory &engineClocks)
{
    timeManager = new TimeManager(this, engineClocks ? engineClocks() : nullptr);
    timeSpent = new TimeSpent(this);
    currentTaskBar = new CurrentTaskBar(&taskManager, ui->taskbarContainerWidget);
    currentTaskBar->alignToViewport(ui->ticketsListView->viewport()->geometry());
    currentTaskBar->setTimeSpent(timeSpent);
    ui->taskbarContainerWidget->layout()->addWidget(currentTaskBar);
    Globals::instance().setStartStopActionEnabled(false);
    currentTaskBar->showTaskTimes();

    timer = new TimerFlow(ui, timeManager, timeSpent, currentTaskBar, &taskManager, companies,
                          {commentsTicketId, currentCompanyId, idleDialog}, userEmail, this);
}

// The form's side of the engine, after the engine's own wiring.
void MainForm::connectEngine()
{
    connect(this, &MainForm::ticketsLoaded, currentTaskBar, &CurrentTaskBar::updateSpentTimes);
    connect(this, &MainForm::currentProjectChanged, currentTaskBar,
            &CurrentTaskBar::onCurrentProjectChanged);
    connect(currentTaskBar, &CurrentTaskBar::currentTaskChanged, this,
            &MainForm::selectTicketByCurrentTask);
    connect(currentTaskBar, &CurrentTaskBar::enterTicket, this, [this](Ticket *ticket) {
        if (ticket)
            onEnterTicketComments(ticket);
    });
    // A task the bar names that is not in memory is looked up by number.
    connect(currentTaskBar, &CurrentTaskBar::searchTicket, lists, &TaskLists::searchTicketByNumber);

    connect(timer, &TimerFlow::timerStarted, this, &MainForm::timerStarted);
    connect(timer, &TimerFlow::timerStopped, this, &MainForm::timerStopped);
    connect(timer, &TimerFlow::needScreenshotAgreement, this, &MainForm::needScreenshotAgreement);
    connect(timer, &TimerFlow::raiseMainWindow, this, &MainForm::raiseMainWindow);
    connect(timer, &TimerFlow::spentTimeUpdated, this, &MainForm::spentTimeUpdated);
}

// Comments pushed for tasks, the socket back, a manager's instant screenshot.
void MainForm::connectNotices()
{
    SocketIO *socket = Globals::instance().socketIO();
    if (!socket)
        return;
    entry->connectSocket(socket);
    connect(socket, &SocketIO::newIssueCommentRequested, unreadTicketCommentsApi, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(
        socket, &SocketIO::socketConnected, this,
        [this] { Globals::instance().usersCache()->setCompany(currentCompanyId); },
        Qt::QueuedConnection);
    timer->connectSocket(socket);
}

// Sign-out, the avatar and company buttons and the notice of a new version.
void MainForm::connectAccount()
{
    account->connectButtons();
    connect(Globals::instance().actions()->logoutAction(), &QAction::triggered, this,
            &MainForm::onLogout);
    connect(account, &AccountButtons::companyPicked, this, [this](int row, bool isCurrent) {
        selection->onCompanyPicked(row, isCurrent);
        account->closeChooser();
    });
    connect(account, &AccountButtons::startUpdate, this, &MainForm::startUpdate);
    connect(account, &AccountButtons::updateFounded, this, &MainForm::updateFounded);
}

void MainForm::setUpCommentsPage()
{
    FormAppearance::styleCommentsHeader(ui, this);
    commentsModel = new CommentsModel(comments, this);
    auto *commentsDelegate = new CommentItemCacheDelegate(ui->commentsView);
    connectCommentsList(commentsModel, ui->commentsView, commentsDelegate);
    connect(ui->commentEditor, &BaseEditor::heightTextChanged, commentsModel,
            &CommentsModel::updateLastRow);
    FormAppearance::styleCommentsView(ui);

    commentsPage = entry->createPage(commentsModel, commentsDelegate);
    entry->setUpEditor();
}

// The user's data file cannot be written where it belongs: said once, without
// holding up the start.
void MainForm::showStoreNotice()
{
    const QString notice = CacheStorage::instance().notice();
    if (notice.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Tavo"), notice, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// --- Start-up data and the company and project shown -------------------------

void MainForm::onAppInit()
{
    qInfo() << "MainForm: appInitAPI finished";
    companyProjectsStored
        = selection->choice()->settleStoredNotices(appInitApi->hasCompanyProjects());
    Options *options = Globals::instance().options();
    options->currentUser().setCompanyUid(options->companyId());
    // The company uid and offset are written with the user, or a start on
    // the cache after a crash finds no user under the uid it does not know.
    storeSession();
    if (timeSpent)
        timeSpent->loadSpentTime();
    projectsModel->setShowHidden(false);
    storeCompanies();
    if (timer)
        timer->stopTimerOfLostCompany();
    setCurrentCompany(ProjectChoice::companyOrFirst(companies, companies->currentId()));
    syncCurrentTaskAndTimers();
    updateAvatar();
    updateCompanyChangeIcon();
}

void MainForm::setCurrentCompany(int companyId)
{
    selection->setCurrentCompany(companyId);
}

void MainForm::setCurrentCompanyInGui(int companyId)
{
    selection->setCurrentCompanyInGui(companyId);
}

void MainForm::updateProjects()
{
    selection->updateProjects();
}

void MainForm::setCurrentProject(int projectId)
{
    selection->setCurrentProject(projectId);
}

void MainForm::setCurrentProjectInGui(int projectId)
{
    selection->setCurrentProjectInGui(projectId);
}

// Everything again: the start-up call, then the users of the company.
void MainForm::syncAll()
{
    emit doingSyncAll();
    appInitApi->enqueue();
    Globals::instance().usersCache()->setCompany(currentCompanyId);
}

// --- The task list -----------------------------------------------------------

void MainForm::updateTickets()
{
    lists->updateTickets();
}

void MainForm::updateSearch()
{
    lists->updateSearch();
}

void MainForm::findPageTickets(Filters &filters, Sortings &sortings)
{
    lists->findPageTickets(filters, sortings);
}

void MainForm::onFiltersChanged()
{
    storeFilterIndexes();
    // The last known tasks of the new choice show at once.
    storeTickets();
    restoreTickets();
    updateTickets();
}

void MainForm::updateFiltersPage()
{
    lists->updateFiltersPage();
}

void MainForm::keywordSearchToggled()
{
    lists->keywordSearchToggled();
}

void MainForm::leaveKeywordMode()
{
    lists->leaveKeywordMode();
}

void MainForm::updateTicketCreatorProject()
{
    lists->updateTicketCreatorProject();
}

void MainForm::updateCounts(int count)
{
    lists->updateCounts(count);
}

void MainForm::showTicketListMessage(const QString &message)
{
    lists->showMessage(message);
}

void MainForm::showNoTicketsFoundMessage()
{
    lists->showNoTicketsFoundMessage();
}

void MainForm::showNoTicketFoundMessage(int ticketNumber)
{
    lists->showNoTicketFoundMessage(ticketNumber);
}

void MainForm::setCurrentTicketInGui(int ticketId)
{
    lists->markCurrentTicket(ticketId);
}

void MainForm::selectTicketByCurrentTask()
{
    lists->markTaskBarTicket();
}

bool MainForm::enterTicketByNumber(int ticketNumber)
{
    return lists->enterTicketByNumber(ticketNumber);
}

void MainForm::findPagesByTicket(std::unique_ptr<Ticket> ticket)
{
    lists->findPagesByTicket(std::move(ticket));
}

// --- A task's comments -----------------------------------------------------------

void MainForm::onEnterTicketCommentsById(int ticketId)
{
    entry->enterById(ticketId);
}

void MainForm::onEnterTicketComments(const Ticket *ticket)
{
    entry->enter(ticket);
}

void MainForm::onLeaveTicketComments()
{
    entry->leave();
}

void MainForm::setTicketToTaskBar(const Ticket *ticket)
{
    entry->setTicketToTaskBar(ticket);
}

void MainForm::updateCommentEditorStatusGeometry()
{
    commentsPage->updateStatusGeometry();
}

// --- Tags ----------------------------------------------------------------------

void MainForm::onUpdateCategory(int suggested)
{
    tags->onUpdateCategory(suggested);
}

void MainForm::onManageCategories()
{
    tags->onManageCategories();
}

void MainForm::onReturnFromManageCategories(int id)
{
    tags->onReturnFromManageCategories(id);
}

// --- The work timer --------------------------------------------------------------

bool MainForm::isTimerRunning() const
{
    return timeManager && timeManager->isRunning();
}

bool MainForm::screenshotConsentGiven() const
{
    return timer && timer->screenshotConsentGiven();
}

void MainForm::startStopTimer()
{
    if (timer)
        timer->startStop();
}

void MainForm::startTimerIfReady()
{
    if (timer)
        timer->startIfReady();
}

void MainForm::stopTimerAt(const QDateTime &time)
{
    if (timer)
        timer->stopAt(time);
}

void MainForm::updateStartStopActionName()
{
    if (timer)
        timer->updateActionName();
}

void MainForm::updateTotalTimeLabel()
{
    if (timer)
        timer->updateTotalTime();
}

void MainForm::syncCurrentTaskAndTimers()
{
    if (timer)
        timer->syncCurrentTaskAndTimers();
}

void MainForm::bindMiniTimerWindow(MinimalBarWindow *window)
{
    timer->bindMiniTimerWindow(window);
}

void MainForm::showIdleDialog(const QDateTime &idleShowTime)
{
    timer->showIdleDialog(idleShowTime);
}

void MainForm::showOverworkDialog()
{
    timer->showOverworkDialog();
}

void MainForm::showTimeIsIncorrectDialog()
{
    timer->showTimeIsIncorrectDialog();
}

void MainForm::onSuspendDetected(const QDateTime &suspendTime)
{
    timer->onSuspendDetected(suspendTime);
}

// --- The account -------------------------------------------------------------------

void MainForm::onLogin()
{
    timeManager->updateServerTimeDifference();
    syncCurrentTaskAndTimers();
    updateTotalTimeLabel();
    emit updateUserName(Globals::instance().options()->currentUser().name());
}

// A timer that runs stops now; one that does not is left alone, so no stop
// is queued for it. The session ends once the stop and whatever else waits
// has gone out: once the token is gone only this user's next sign-in here
// could send it, and the service would show the timer running until then.
void MainForm::onLogout()
{
    if (!timer) {
        emit logout();
        return;
    }
    timer->signOut([this] { emit logout(); });
}

void MainForm::showCompanyChangeWidget()
{
    account->showChooser();
}

void MainForm::onUpdateFound()
{
    account->onUpdateFound();
}

void MainForm::onUpdateNotFound()
{
    account->onUpdateNotFound();
}

void MainForm::placeUpdateNotice()
{
    account->placeUpdateNotice();
}

void MainForm::updateCompanyChangeIcon()
{
    account->updateCompanyChangeIcon();
}

void MainForm::updateAvatar()
{
    account->updateAvatar();
}

// --- Local cache -------------------------------------------------------------------

void MainForm::loadCachedData()
{
    qInfo() << "MainForm: loading cached data";
    QElapsedTimer loading;
    loading.start();
    restoreSession();
    restoreCompanies();
    restoreFilterIndexes();
    restoreProjects();
    restoreTickets();
    sessionCache->restoreTaskRegistry();
    qInfo() << "MainForm: cached data loaded in" << loading.elapsed() << "ms";
}

void MainForm::storeAllCaches()
{
    storeSession();
    storeCompanies();
    storeProjects();
    storeTickets();
    sessionCache->storeTaskRegistry();
}

void MainForm::restoreSession()
{
    sessionCache->restoreSession();
}

void MainForm::restoreCurrentUser()
{
    sessionCache->restoreCurrentUser();
}

void MainForm::restoreFilterIndexes()
{
    sessionCache->restoreFilterIndexes();
}

void MainForm::storeSession()
{
    sessionCache->storeSession();
}

void MainForm::storeCurrentUser()
{
    sessionCache->storeCurrentUser();
}

void MainForm::storeCompanies()
{
    sessionCache->storeCompanies();
}

void MainForm::restoreCompanies()
{
    sessionCache->restoreCompanies();
    setCurrentCompanyInGui(companies->currentId());
}

void MainForm::storeProjects()
{
    sessionCache->storeProjects();
}

void MainForm::restoreProjects()
{
    selection->restoreProjects();
}

void MainForm::storeTickets()
{
    sessionCache->storeTickets();
}

void MainForm::restoreTickets()
{
    if (sessionCache->restoreTickets())
        selectTicketByCurrentTask();
}

void MainForm::storeFilterIndexes()
{
    sessionCache->storeFilterIndexes();
}

// --- Form events -------------------------------------------------------------------

void MainForm::resizeEvent(QResizeEvent *event)
{
    placeUpdateNotice();
    QWidget::resizeEvent(event);
    if (timer)
        timer->alignTaskBar();
}

void MainForm::showEvent(QShowEvent *event)
{
    placeUpdateNotice();
    QWidget::showEvent(event);
    if (timer)
        timer->alignTaskBar();
    lists->followTicketCreatorSize();
}

void MainForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    TicketCreator *creator = lists->ticketCreator();
    if (creator && !Globals::instance().options()->currentUser().isOwner())
        creator->hide();
}
