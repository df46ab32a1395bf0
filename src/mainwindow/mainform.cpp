#include "mainform.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentslist.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"
#include "comments/sendbuttontooltip.h"
#include "comments/syncbutton.h"
#include "core/formmemory.h"
#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "entities/cachestorage.h"
#include "entities/comment.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/commentgetapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/ticketinfoapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "mainwindow/commentspage.h"
#include "mainwindow/companychooser.h"
#include "mainwindow/formappearance.h"
#include "mainwindow/noticedialogs.h"
#include "mainwindow/sessioncache.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/taskbarplacement.h"
#include "mainwindow/tasklists.h"
#include "platform/iconfont/iconfontkit.h"
#include "settings/settingsform.h"
#include "tasks/currenttaskbar.h"
#include "tasks/hintwidget.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketcreator.h"
#include "tasks/ticketitemdelegate.h"
#include "tasks/ticketsmodel.h"
#include "tracking/idledialog.h"
#include "tracking/timemanager.h"
#include "tracking/timespent.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/tooltip.h"
#include "widgets/tooltipwidget.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

namespace {

// Font Awesome glyphs of the search switch.
constexpr int searchGlyph = 0xf002;
constexpr int closeSearchGlyph = 0xf00d;
// The update notice.
const QColor noticeBackground(0x54, 0x54, 0x54);

} // namespace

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
    applyAppearance();
    createTags();
    createLists();
    connectLists();
    lists->connectSearch();
    ui->projectsListView->viewport()->installEventFilter(this);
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

    updateAvatar();
    updateCompanyChangeIcon();
    connect(Globals::instance().settings(), &Settings::hotkeysUpdated, this,
            &MainForm::updateAvatar);
    connect(companies, &EntityCollection::allUpdated, this,
            [this] { ui->companyChangeLabel->setVisible(companies->constList().size() > 1); });
    connectAccount();
    updateFiltersPage();
    updateStartStopActionName();
    syncCurrentTaskAndTimers();
    setUpCommentsPage();
    commentsPage->connectPage();
    globals.setCommentsControlBar(ui->commentsControlBarWidget);
    selectFirstProjectPending = true;
    connect(this, &MainForm::projectLoaded, this, &MainForm::onProjectLoaded);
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
    delete taskBarPlacement;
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

// --- Appearance ------------------------------------------------------------

void MainForm::applyAppearance()
{
    FormAppearance::styleLists(ui, this);
    setUpTicketCreator();
    FormAppearance::styleFilters(ui, this);
}

// The bar's row lines up with the task cards beneath it.
void MainForm::setControlBarRightMargin(bool scrollBarShown, int scrollBarWidth)
{
    FormAppearance::setControlBarRightMargin(ui, scrollBarShown, scrollBarWidth);
}

void MainForm::setUpCommentsPage()
{
    FormAppearance::styleCommentsHeader(ui, this);
    commentsModel = new CommentsModel(comments, this);
    commentsDelegate = new CommentItemCacheDelegate(ui->commentsView);
    connectCommentsList(commentsModel, ui->commentsView, commentsDelegate);
    connect(ui->commentEditor, &BaseEditor::heightTextChanged, commentsModel,
            &CommentsModel::updateLastRow);
    FormAppearance::styleCommentsView(ui);

    createCommentsPage();
    setUpCommentEditor();
}

void MainForm::setUpCommentEditor()
{
    CommentEditor *editor = ui->commentEditor;
    Globals::instance().setCommentEditor(editor);
    // Hovering the send button offers the two keys that may send.
    QPushButton *send = editor->sendButton();
    send->installEventFilter(new SendButtonToolTip(this, send, this));
    // The task as the service now has it replaces the hub's copy; for the
    // open task the list then shows the page that holds it, whose reply
    // opens it again.
    connect(editor, &CommentEditor::statusChanged, this, [this](Ticket *changed) {
        std::unique_ptr<Ticket> owned(changed);
        owned->setParent(nullptr);
        if (Ticket *ticket = Globals::instance().ticketById(owned->id()))
            ticket->fromVariant(owned->toVariant());
        if (commentsPage->isCurrent() && owned->id() == commentsTicketId)
            findPagesByTicket(std::move(owned));
    });
}

// --- The task creator -----------------------------------------------------

// The task creator of the main form: it floats over the task list's first
// row, follows the current project and its tags, and opens the task it
// created.
void MainForm::setUpTicketCreator()
{
    QListView *list = ui->ticketsListView;
    ticketCreator = new TicketCreator(list->viewport());
    ticketCreator->setFixedWidth(columnWidth());
    ticketCreator->hide();
    Globals::instance().setTicketCreator(ticketCreator);
    connect(ticketCreator, &BaseEditor::resizedwindow, list, [this] {
        followTicketCreatorSize();
        QListView *tasks = ui->ticketsListView;
        if (ticketCreator->height() < tasks->height() - 9)
            tasks->scrollTo(tasks->model()->index(0, 0));
        else
            tasks->verticalScrollBar()->setValue(ticketCreator->height()
                                                 - tasks->viewport()->height());
    });
    connect(ticketCreator, &TicketCreator::visibleChanged, list,
            [this] { followTicketCreatorSize(); });
    connect(ticketCreator, &TicketCreator::goToTicket, this, [this](int id) {
        lists->openAfterNextLoad(id, false);
        updateTickets();
    });
    const auto followForOwners = [this] {
        if (Globals::instance().options()->currentUser().isOwner())
            updateTicketCreatorProject();
    };
    connect(tickets, &EntityCollection::allUpdated, this, followForOwners);
    connect(projects, &EntityCollection::entityUpdated, this, followForOwners);
}

void MainForm::followTicketCreatorSize()
{
    QAbstractItemModel *model = ui->ticketsListView->model();
    if (lists->delegate() && model)
        emit lists->delegate()->sizeHintChanged(model->index(0, 0));
}

void MainForm::updateTicketCreatorProject()
{
    if (!ticketCreator)
        return;
    int id = projects->currentId();
    if (id < 0) {
        const QVector<EntityBase *> &list = tickets->constList();
        if (list.isEmpty())
            return;
        id = static_cast<Ticket *>(list.first())->idProject();
        if (id < 0)
            return;
    }
    if (projects->indexById(id) < 0)
        return;
    const bool owner = Globals::instance().options()->currentUser().isOwner();
    ticketCreator->setVisible(currentProjectId >= 0 && (!companyChosenByUser || owner));
    ticketCreator->setProjectId(id);
}

// --- The task list --------------------------------------------------------

// The main form's side of the task list: what the lists ask of the form,
// and the form's list operations, which the lists carry out.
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
        tickets->setCacheKey(ticketsCacheKey());
        storeTickets();
        emit ticketsLoaded();
    };
    form.modeChanged = [this] {
        updateFiltersPage();
    };
    form.restoreList = [this] {
        restoreTickets();
    };
    form.showMessage = [this](const QString &message) {
        showTicketListMessage(message);
    };
    form.lookupFailed = [this] {
        commentsTicketId = -2;
    };
    Globals &globals = Globals::instance();
    return new TaskLists(ui, tickets, projects, globals.options(), &globals.formMemory(),
                         std::move(form), this);
}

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

void MainForm::keywordSearchToggled()
{
    lists->keywordSearchToggled();
}

void MainForm::leaveKeywordMode()
{
    lists->leaveKeywordMode();
}

void MainForm::updateCounts(int count)
{
    lists->updateCounts(count);
}

void MainForm::showNoTicketFoundMessage(int ticketNumber)
{
    lists->showNoTicketFoundMessage(ticketNumber);
}

bool MainForm::enterTicketByNumber(int ticketNumber)
{
    return lists->enterTicketByNumber(ticketNumber);
}

void MainForm::searchTicketByNumber(int ticketNumber)
{
    lists->searchTicketByNumber(ticketNumber);
}

void MainForm::findPagesByTicket(std::unique_ptr<Ticket> ticket)
{
    lists->findPagesByTicket(std::move(ticket));
}

// --- Tags -----------------------------------------------------------------

// The main form's tags, kept by its tag controller: the specified slots
// pass on to it.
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
    tags = new TagsController(ui, lists->api(), ticketCreator, std::move(form), this);
}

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

// --- The comments page ----------------------------------------------------

// The main form's comments page, kept by its page object: the specified
// slot passes on to it, and the form answers what the page asks of it.
void MainForm::createCommentsPage()
{
    CommentsPage::Form form;
    form.openTask = [this] {
        return commentsTicketId;
    };
    form.findTaskPage = [this](std::unique_ptr<Ticket> ticket) {
        findPagesByTicket(std::move(ticket));
    };
    // Without a filter switched for the task, the list shown is reloaded and
    // opens it again; else the filters that hold the task are found again.
    form.priorityChanged = [this](std::unique_ptr<Ticket> ticket) {
        if (lists->filterToRestore() == -1) {
            lists->openAfterNextLoad(commentsTicketId, false);
            updateTickets();
        } else {
            findPagesByTicket(std::move(ticket));
        }
    };
    form.enterTask = [this](int ticketId) {
        onEnterTicketCommentsById(ticketId);
    };
    form.leaveTask = [this] {
        onLeaveTicketComments();
    };
    form.taskBar = [this] {
        return currentTaskBar;
    };
    commentsPage
        = new CommentsPage(ui, commentsModel, commentsApi, commentsDelegate, std::move(form), this);
}

void MainForm::setAnimationClock(AnimationClock *clock)
{
    commentsPage->setClock(clock);
    tags->setClock(clock);
}

void MainForm::updateCommentEditorStatusGeometry()
{
    commentsPage->updateStatusGeometry();
}

// --- Account --------------------------------------------------------------

// The signed-in account as a whole: the sign-out action, the company
// chooser, the notice of a new version and the pictures that follow the
// screen the window is on.
void MainForm::connectAccount()
{
    connect(Globals::instance().actions()->logoutAction(), &QAction::triggered, this,
            &MainForm::onLogout);
    companyChooser = new CompanyChooser(companies, ui->companyChangeLabel, ui->avatarLabel, this);
    connect(companyChooser, &CompanyChooser::picked, this, &MainForm::onCompanyPicked);
    connect(ui->companyChangeLabel, &ClickableLabel::clicked, this,
            &MainForm::showCompanyChangeWidget);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainForm::watchWindowScreen);
}

// --- Company chooser -----------------------------------------------------------

void MainForm::showCompanyChangeWidget()
{
    companyChooser->show(currentCompanyId);
}

void MainForm::onCompanyPicked(int row, bool isCurrent)
{
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
    if (!isCurrent) {
        if (settingsPage && settingsPage->isVisible())
            if (auto *page = qobject_cast<SettingsForm *>(settingsPage))
                emit page->back();
        onLeaveTicketComments();
    }
    selectFirstProjectPending = true;
    if (const EntityBase *company = companies->entityAt(row))
        setCurrentCompany(company->id());
    companyChooser->close();
}

// --- Update notice -------------------------------------------------------------

void MainForm::onUpdateFound()
{
    updateAvatar();
    if (updateNotice) {
        emit updateFounded();
        return;
    }
    auto *notice = new ClickableLabel(this);
    notice->setObjectName(QStringLiteral("notificationBar"));
    notice->setText(tr("New version of Tavo is available. Click here to update"));
    notice->setBackgroundColor(noticeBackground);
    notice->setHoverBackgroundColor(noticeBackground.lighter(150));
    notice->setTextColor(Qt::white);
    notice->setHoverTextColor(Qt::white);
    connect(notice, &ClickableLabel::clicked, this, &MainForm::startUpdate);
    updateNotice = notice;
    placeUpdateNotice();
    emit updateFounded();
}

void MainForm::onUpdateNotFound()
{
    updateAvatar();
    delete updateNotice;
}

// Centred at the bottom of the window.
void MainForm::placeUpdateNotice()
{
    if (!updateNotice)
        return;
    const QWidget *window = Globals::instance().mainWindow();
    const QSize area = window ? window->size() : size();
    const QSize hint = updateNotice->sizeHint();
    updateNotice->resize(hint);
    updateNotice->move((area.width() - 1) / 2 - (hint.width() - 1) / 2,
                       area.height() - hint.height());
    updateNotice->show();
    updateNotice->raise();
    updateNotice->activateWindow();
}

// --- Screens -------------------------------------------------------------------

// The pictures are drawn for the pixel ratio of the screen the window is on.
void MainForm::watchWindowScreen(QWindow *window)
{
    if (!window)
        return;
    connect(window, &QWindow::screenChanged, this, &MainForm::onScreenChanged,
            Qt::UniqueConnection);
}

void MainForm::onScreenChanged()
{
    updateAvatar();
    updateCompanyChangeIcon();
    if (currentTaskBar)
        currentTaskBar->updateColors();
}

// --- Notices --------------------------------------------------------------

// What the engine and the realtime socket report to the main form: the idle
// question, the eight-hour and wrong-clock notices, a suspended computer, an
// instant screenshot asked for by a manager and comments pushed for tasks.
void MainForm::connectNotices()
{
    noticeDialogs = new NoticeDialogs(this);
    connect(timeManager, &TimeManager::suspendDetected, this, &MainForm::onSuspendDetected);
    connect(timeManager, &TimeManager::idleTimeout, this, &MainForm::showIdleDialog);
    connect(timeManager, &TimeManager::overworkTimeout, this, &MainForm::showOverworkDialog);
    connect(timeManager, &TimeManager::incorrectStartTime, this,
            &MainForm::showTimeIsIncorrectDialog);

    SocketIO *socket = Globals::instance().socketIO();
    if (!socket)
        return;
    connect(socket, &SocketIO::newIssueCommentRequested, comments,
            [this](int64_t idComment, int64_t idIssue, bool) {
                onNewIssueComment(idComment, idIssue);
            });
    connect(socket, &SocketIO::newIssueCommentRequested, unreadTicketCommentsApi, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(
        socket, &SocketIO::socketConnected, this,
        [this] { Globals::instance().usersCache()->setCompany(currentCompanyId); },
        Qt::QueuedConnection);
    connect(socket, &SocketIO::instantScreenRequested, this, &MainForm::onInstantScreenRequest,
            Qt::QueuedConnection);
}

// --- Engine notices ----------------------------------------------------------

// "Are you working?" after idleness that began at idleShowTime: no stops the
// timer there, so the idle minutes are not tracked; yes keeps them.
void MainForm::showIdleDialog(const QDateTime &idleShowTime)
{
    if (idleDialog)
        return;
    idleDialog = new IdleDialog;
    IdleDialog *dialog = idleDialog;
    // A stop made elsewhere answers the question.
    connect(this, &MainForm::timerStopped, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, dialog, [dialog] {
        qInfo() << "IdleDialog continue work";
        dialog->deleteLater();
    });
    connect(dialog, &QDialog::rejected, this, [this, dialog, idleShowTime] {
        qInfo() << "IdleDialog timeout, timer will stop now";
        // This stop is the answer itself, not one that accepts the dialog.
        disconnect(this, &MainForm::timerStopped, dialog, nullptr);
        stopTimerAt(idleShowTime);
        dialog->deleteLater();
    });
    dialog->show();
}

void MainForm::showOverworkDialog()
{
    stopTimerAt();
    noticeDialogs->showOverwork();
}

// The service no longer counts the user among the members of the company the
// timer runs in: its task is out of reach, and nothing tracked from now on
// could be its time. The timer stops where the loss is seen, its stop goes
// into the queue, and the user is told.
void MainForm::stopTimerOfLostCompany()
{
    if (!isTimerRunning() || timerCompanyId == -1 || companies->indexById(timerCompanyId) >= 0)
        return;
    qWarning() << "MainForm: the company" << timerCompanyId
               << "of the running timer is no longer the user's; the timer stops";
    stopTimerAt();
    noticeDialogs->showLostCompany();
}

void MainForm::showTimeIsIncorrectDialog()
{
    noticeDialogs->showWrongClock();
}

// The time the computer slept is not tracked.
void MainForm::onSuspendDetected(const QDateTime &suspendTime)
{
    stopTimerAt(suspendTime);
}

// --- Socket notices ------------------------------------------------------------

void MainForm::onInstantScreenRequest()
{
    qInfo() << "MainForm::onInstantScreenRequest";
    const auto *company = qobject_cast<const Company *>(companies->currentEntity());
    if (!company)
        return;
    timeManager->takeInstantScreenshot(company->idUser());
}

// A comment arrived for a task: the list refreshes its marks when the task
// is on the page, goes to the task's page when it is the open one and is
// not, and the open task gets the comment.
void MainForm::onNewIssueComment(qint64 idComment, qint64 idIssue)
{
    if (tickets->indexById(int(idIssue)) != -1) {
        updateTickets();
    } else if (commentsTicketId != -1 && idIssue == commentsTicketId && idIssue > 0
               && ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage) {
        qDebug() << "SocketIO::newIssueCommentRequested updatePage" << idIssue;
        lists->openAfterNextLoad(commentsTicketId, true);
        updateTickets();
    }
    if (commentsTicketId == -1 || idIssue != commentsTicketId)
        return;
    auto *fetch = new CommentGetAPI(comments, this);
    connect(fetch, &BaseAPI::finished, fetch, &QObject::deleteLater);
    connect(fetch, &BaseAPI::error, fetch, &QObject::deleteLater);
    enqueueApiRequest(fetch, int(idComment));
}

// Everything again: the start-up call brings the companies and projects,
// the users of the company follow.
void MainForm::syncAll()
{
    emit doingSyncAll();
    appInitApi->enqueue();
    Globals::instance().usersCache()->setCompany(currentCompanyId);
}

// --- Filters -------------------------------------------------------------

// The state and assignee filters, or the keyword search with its field
// focused; the switch beside them shows what a click turns to.
void MainForm::updateFiltersPage()
{
    const bool searching = lists->isSearching();
    if (searching) {
        ui->filtersStackedWidget->setCurrentWidget(ui->keywordSearchPage);
        ui->keywordLineEdit->setFocus(Qt::OtherFocusReason);
    } else {
        ui->filtersStackedWidget->setCurrentWidget(ui->filtersPage);
        ui->keywordLineEdit->clear();
        lists->model()->setSearchText(QString());
    }
    const qreal ratio = devicePixelRatioF();
    const int side = roundHalfAway(roundHalfAway(projectIconSize() / 2.0) * ratio);
    const QPixmap glyph = Globals::instance()
                              .awesome()
                              ->icon(searching ? closeSearchGlyph : searchGlyph)
                              .pixmap(side, side);
    const int shown = roundHalfAway(projectCellSize() / 2.0);
    ui->keywordSearchLabel->setIcon(glyph, QSize(shown, shown));

    QWidget *window = Globals::instance().mainWindow();
    QScreen *screen = window ? window->screen() : this->screen();
    qInfo() << "MainForm::updateFiltersPage mwScreenScale" << screenScaleFactor(screen) << "dpr"
            << ratio << "iconSize" << glyph.size();
}

// --- Local cache -----------------------------------------------------------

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
