// The main form's lists: the projects pane, the task list and the company
// and project shown, with the requests and the local cache behind them.
#include "mainform.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentsview.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "entities/cachestorage.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/requests/neweventapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "mainwindow/commentspage.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/projectchoice.h"
#include "mainwindow/projectspane.h"
#include "mainwindow/sessioncache.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/tasklists.h"
#include "settings/settingsform.h"
#include "tasks/currenttaskbar.h"
#include "tasks/hoveringlistview.h"
#include "tasks/iconitemdelegate.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/ticketitemdelegate.h"
#include "tasks/ticketsmodel.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"
#include "tracking/timespent.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cmath>

namespace {

bool socketConnected()
{
    const SocketIO *socket = Globals::instance().socketIO();
    return socket && socket->isConnected();
}

} // namespace

// --- Construction ------------------------------------------------------------

void MainForm::createLists()
{
    HoveringListView *projectsView = ui->projectsListView;
    projectsView->setModel(projectsProxy);
    projectsDelegate = new IconItemDelegate(projectsView);
    projectsView->setItemDelegate(projectsDelegate);
    projectsView->setCursorRole(ProjectsModel::CursorShapeRole);
    projectsView->setSelectionMode(QAbstractItemView::SingleSelection);
    projectsView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    projectsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    projectsView->setFocusPolicy(Qt::NoFocus);
    projectsPane = new ProjectsPane(projectsView, projectsModel, projectsProxy, this);

    lists->setUpView();

    projectChoice = new ProjectChoice(companies, projects, &Globals::instance().formMemory(), this);
    projectChoice->setUserEmail(userEmail);
    projectChoice->setProjectSwitch([this](int id) { setCurrentProject(id); });
}

// The list connections, in the order their handlers must run.
void MainForm::connectLists()
{
    connect(projectsProxy, &QAbstractItemModel::dataChanged, this,
            [this] { projectsPane->selectCurrentProjectRow(currentProjectId); });
    connect(ui->projectsListView, &QAbstractItemView::pressed, this, &MainForm::onProjectPressed);
    connect(projectsDelegate, &IconItemDelegate::hoverChanged, ui->projectsListView,
            &HoveringListView::onHoverChanged);
    connect(projectsApi, &BaseAPI::finished, projectsModel,
            &ProjectsModel::updateHiddenCountPixmap);
    connect(ui->hintWidget, &HintWidget::hintUpdated, ui->ticketsListView,
            &QListView::doItemsLayout);
    connect(ui->joinProject, &JoinProjectNotification::clicked, this, [this] {
        projectChoice->dismissNotice(currentCompanyId);
        companyProjectsStored = false;
        ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
    });
    TicketsModel *ticketsModel = lists->model();
    connect(ticketsModel, &TicketsModel::moveToEnd, ui->ticketsListView,
            &QAbstractItemView::scrollToBottom);
    connect(ticketsModel, &QAbstractItemModel::modelReset, this,
            &MainForm::showNoTicketsFoundMessage);
    connect(ticketsModel, &QAbstractItemModel::rowsInserted, this,
            &MainForm::showNoTicketsFoundMessage);
    TicketItemDelegate *ticketsDelegate = lists->delegate();
    connect(ticketsDelegate, &TicketItemDelegate::enterTicket, this,
            &MainForm::onEnterTicketCommentsById);
    connect(ticketsDelegate, &TicketItemDelegate::hoverChanged, ui->ticketsListView,
            &HoveringListView::onHoverChanged);
    connect(ticketsDelegate, &TicketItemDelegate::hoverButtonChanged, ui->ticketsListView,
            &HoveringListView::onButtonHoverChanged);
    connect(Globals::instance().options(), &Options::companyHasToBeUpdated, this, [this] {
        if (!appInitApi->isBusy())
            appInitApi->enqueue();
    });
    // Every start-up reply reaches the form here; the window calls onAppInit()
    // itself only for an offline sign-in, which has no reply.
    connect(appInitApi, &BaseAPI::finished, this, &MainForm::onAppInit);
    connect(projectsApi, &BaseAPI::finished, this,
            [this] { projectChoice->onProjectsReply(currentCompanyId); });
    connect(projectChoice, &ProjectChoice::projectApplied, this, [this] {
        ui->projectsListView->updateGeometry();
        emit projectLoaded();
    });
    connect(projectChoice, &ProjectChoice::noticeRequested, this,
            [this](const QStringList &names, const QString &company) {
                ui->joinProject->setProjects(names, company);
                ui->ticketsStackedWidget->setCurrentWidget(ui->joinProjectNotificationPage);
            });
    connect(projectChoice, &ProjectChoice::companySwitchRequested, this,
            &MainForm::setCurrentCompanyInGui);
    // A failed projects request leaves the cached projects.
    lists->connectList();

    connect(ui->avatarLabel, &ClickableLabel::clicked, this, &MainForm::goToSettings);
    connect(&Globals::instance().options()->currentUser(), &User::updated, this,
            &MainForm::updateAvatar);
    connect(ui->syncLabel, &ClickableLabel::clicked, this, &MainForm::syncAll);
    connect(ui->ticketFilter, &ComboBox::activated, this, &MainForm::onFiltersChanged);
    connect(ui->assigneeFilter, &ComboBox::activated, this, &MainForm::onFiltersChanged);
    connect(ui->ticketsListView, &HoveringListView::verticalScrollBarShown, this,
            &MainForm::setControlBarRightMargin);
    ui->syncLabel->connectApi(projectsApi);
    ui->syncLabel->connectApi(lists->api());

    if (SocketIO *socket = Globals::instance().socketIO()) {
        connect(socket, &SocketIO::socketConnected, ui->syncLabel, &SyncButton::exitAnimation,
                Qt::QueuedConnection);
        connect(socket, &SocketIO::socketClosed, ui->syncLabel, &SyncButton::enterAnimation,
                Qt::QueuedConnection);
    }
    projectsPane->followRefresh(projectsApi, newEventApi);
}

// --- Start-up data and the company shown -------------------------------------

void MainForm::onAppInit()
{
    qInfo() << "MainForm: appInitAPI finished";
    companyProjectsStored = projectChoice->settleStoredNotices(appInitApi->hasCompanyProjects());
    Options *options = Globals::instance().options();
    options->currentUser().setCompanyUid(options->companyId());
    storeCurrentUser();
    if (timeSpent)
        timeSpent->loadSpentTime();
    projectsModel->setShowHidden(false);
    storeCompanies();
    stopTimerOfLostCompany();
    setCurrentCompany(ProjectChoice::companyOrFirst(companies, companies->currentId()));
    syncCurrentTaskAndTimers();
    updateAvatar();
    updateCompanyChangeIcon();
}

void MainForm::setCurrentCompany(int companyId)
{
    setCurrentCompanyInGui(companyId);
    companyChosenByUser = true;
    updateProjects();
}

void MainForm::applyCompanySettings(const Company &company)
{
    Options *options = Globals::instance().options();
    options->setCompanyId(company.uid());
    options->setTimezoneOffset(company.timezoneOffset());
    options->setScreensInterval(company.screensInterval());
    options->setScreensQuality(company.screensQuality());
}

void MainForm::setCurrentCompanyInGui(int companyId)
{
    Globals &globals = Globals::instance();
    Options *options = globals.options();
    int id = companyId;
    if (companies->indexById(id) < 0)
        id = options->currentUser().idCompany();
    auto *company = qobject_cast<Company *>(companies->entityById(id));
    if (!company)
        return;
    if (id == currentCompanyId) {
        // The start-up call brought the current company again (a sync, or
        // the service saying the company changed): its settings may differ
        // now, and a running timer takes its screenshots by them.
        applyCompanySettings(*company);
        return;
    }
    companies->setCurrentId(id);
    applyCompanySettings(*company);
    globals.usersCache()->setCompany(id);
    qInfo().noquote() << "MainForm::setCurrentCompanyInGui, companyUid = " + company->uid();
    qInfo() << "MainForm::setCurrentCompanyInGui, id = " << id;

    if (currentCompanyId == -1) {
        currentCompanyId = id;
    } else {
        storeProjects();
        storeTickets();
        storeFilterIndexes();
        currentCompanyId = id;
        QElapsedTimer restoring;
        restoring.start();
        // The old company's lists do not stay on show when the new one has
        // nothing cached.
        projects->fromVariant(QVariantMap());
        tickets->fromVariant(QVariantMap());
        restoreFilterIndexes();
        restoreProjects();
        restoreTickets();
        setCurrentProjectInGui(projects->currentId());
        qInfo() << "MainForm: company cache restored in" << restoring.elapsed() << "ms";
        if (!appInitApi->isBusy())
            appInitApi->enqueue();
    }
    emit currentCompanyChanged(id);
}

// --- Projects ----------------------------------------------------------------

void MainForm::updateProjects()
{
    if (!socketConnected())
        return;
    enqueueApiRequest(projectsApi, Filters {{QStringLiteral("is_active"), QStringLiteral("1")}});
}

void MainForm::setCurrentProject(int projectId)
{
    setCurrentProjectInGui(projectId);
    if (!socketConnected()) {
        showNoTicketsFoundMessage();
        updateTickets();
        emit ticketsLoaded();
    }
}

void MainForm::setCurrentProjectInGui(int projectId)
{
    int id = projectId;
    if (id != -1 && id == currentProjectId)
        return;
    qInfo() << "MainForm::setCurrentProjectInGui, id = " << id;
    if (projects->indexById(id) < 0)
        id = -1;
    if (id == currentProjectId)
        return;
    qInfo() << "MainForm::setCurrentProjectInGui, setting current project id = " << id;
    projects->setCurrentId(id);
    onLeaveTicketComments();
    leaveKeywordMode();
    currentProjectId = id;
    projectsPane->selectCurrentProjectRow(id);
    storeTickets();
    restoreTickets();
    updateTickets();
    emit currentProjectChanged(id);
    tags->forgetTags();
    updateTicketCreatorProject();
    onUpdateCategory(0);
}

void MainForm::onProjectPressed(const QModelIndex &index)
{
    if (settingsPage && settingsPage->isVisible())
        if (auto *page = qobject_cast<SettingsForm *>(settingsPage))
            emit page->back();
    Project *project = nullptr;
    if (projectsPane->press(index, &project) != ProjectsPane::Press::Project)
        return;
    if (ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage
        && project->id() == currentProjectId) {
        onLeaveTicketComments();
        return;
    }
    qInfo() << "projectstListView::clicked, setting current project with id =" << project->id();
    onReturnFromManageCategories(project->id());
    setCurrentProject(project->id());
    companyChosenByUser = false;
}

// After a company pick the first project of the new list is pressed once,
// as if by the user.
void MainForm::onProjectLoaded()
{
    if (companyChosenByUser) {
        qDebug() << "MainForm::projectLoaded";
        const QModelIndex first = projectsProxy->index(1, 0);
        if (projects->currentId() == -1 && first.isValid() && selectFirstProjectPending) {
            qDebug() << "MainForm::projectLoaded projectsListView::pressed";
            emit ui->projectsListView->pressed(first);
        }
    }
    selectFirstProjectPending = false;
}

// --- Tasks -------------------------------------------------------------------

void MainForm::showTicketListMessage(const QString &message)
{
    ui->messageLabel->setText(message);
}

void MainForm::showNoTicketsFoundMessage()
{
    lists->clearRowCaches();
    if (currentTaskBar)
        currentTaskBar->forgetOpenedTicket();
    showTicketListMessage(tickets->constList().isEmpty() ? tr("No tickets found") : QString());
}

void MainForm::setCurrentTicketInGui(int ticketId)
{
    lists->markCurrentTicket(ticketId);
}

void MainForm::selectTicketByCurrentTask()
{
    if (!currentTaskBar)
        return;
    const Task *task = currentTaskBar->currentTask();
    setCurrentTicketInGui(task ? task->ticketId() : -1);
}

// --- Opening a task ------------------------------------------------------------

void MainForm::onEnterTicketCommentsById(int ticketId)
{
    if (const Ticket *ticket = Globals::instance().ticketById(ticketId))
        onEnterTicketComments(ticket);
}

// Fills the comments page's header from the task and hands the task to the
// current-task bar; online, the task's comments are asked for.
void MainForm::onEnterTicketComments(const Ticket *ticket)
{
    if (!ticket)
        return;
    // The comments of the task before go; the view repaints once the new
    // ones are in.
    ui->commentsView->setUpdatesEnabled(false);
    if (commentsDelegate)
        commentsDelegate->deletePlayers();
    ui->commentsView->clearTextSelection();
    Globals::instance().htmlLinkCache().clear();
    // A refresh of the open task (after a change of its name, star, tag or
    // priority) keeps what is being written; another task starts empty.
    if (ticket->id() != commentsTicketId) {
        ui->commentEditor->clear();
        ui->commentEditor->clearId();
    }
    leaveKeywordMode();
    ui->messageLabel->clear();
    if (timeManager && timeManager->isRunning())
        currentTaskBar->setOpenedTicketId(ticket->id());
    else
        setTicketToTaskBar(ticket);
    commentsProjectId = ticket->idProject();
    if (currentProjectId < 0)
        onUpdateCategory(0);

    const int priority = commentsPage->showTaskHeader(*ticket);

    if (!socketConnected()) {
        // Offline nothing is read, so the page keeps what it showed.
        ui->commentsView->setUpdatesEnabled(true);
        currentTaskBar->updateSpentTimes();
        return;
    }
    commentsPage->setPriorityRow(8 - priority);
    const bool owner = Globals::instance().options()->currentUser().isOwner();
    ui->tag->setEnabled(owner);
    ui->bug->setEnabled(owner);
    ui->priorityLabel->setEnabled(owner);
    ui->ticketNameLabel->setReadOnly(!owner);
    commentsTicketId = ticket->id();
    ui->commentEditor->setTicketId(ticket->id());
    Globals::instance().setStartStopActionEnabled(true);
    currentTaskBar->show();
    ui->horizontalLine->show();
    ui->taskbarContainerWidget->show();
    enqueueApiRequest(commentsApi, ticket->number());
}

// Back to the list; a state filter that a task lookup changed comes back
// with it.
void MainForm::onLeaveTicketComments()
{
    qDebug() << "MainForm::onLeaveTicketComments";
    if (commentsDelegate)
        commentsDelegate->deletePlayers();
    ui->commentsView->clearTextSelection();
    commentsTicketId = -1;
    commentsProjectId = -1;
    // Coming back from another page the list is read again; on the list
    // itself it is current already.
    const bool wasOnList = ui->ticketsStackedWidget->currentWidget() == ui->ticketsListPage;
    const int filterToRestore = lists->filterToRestore();
    const bool restoreFilter = filterToRestore != -1
        && filterToRestore != ui->ticketFilter->currentIndex() && !lists->hasPendingTicket()
        && ui->ticketsStackedWidget->currentWidget() != ui->ticketsListPage;
    if (restoreFilter) {
        qDebug() << "onLeaveTicketComments::changeStatusOnLeave:";
        ui->ticketFilter->setCurrentIndex(filterToRestore);
        lists->forgetFilterToRestore();
    }
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
    if (!Globals::instance().isTracking() && currentTaskBar) {
        currentTaskBar->showTaskTimes();
        if (auto *window = qobject_cast<MainWindow *>(Globals::instance().mainWindow()))
            window->disableTrackinAction();
    }
    ui->commentEditor->clear();
    ui->keywordLineEdit->clear();
    if (!wasOnList)
        updateTickets();
    Globals::instance().htmlLinkCache().clear();
}

void MainForm::setTicketToTaskBar(const Ticket *ticket)
{
    if (!ticket || !currentTaskBar)
        return;
    if (projects->currentId() != -1)
        setCurrentProjectInGui(ticket->idProject());
    currentTaskBar->setTaskForTicket(ticket);
}

// --- Local cache of the lists ------------------------------------------------

QString MainForm::ticketsCacheKey() const
{
    return sessionCache->ticketsCacheKey();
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
    if (sessionCache->restoreProjects())
        setCurrentProjectInGui(projects->currentId());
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

// --- Account buttons -----------------------------------------------------------

void MainForm::updateCompanyChangeIcon()
{
    const qreal ratio = devicePixelRatioF();
    const int cell = projectCellSize();
    const int side = static_cast<int>(std::lround(cell * ratio));
    const QPixmap icon = PixmapUtils::svgLogoPixmap(QStringLiteral(":/assets/images/company.svg"),
                                                    QSize(side, side));
    ui->companyChangeLabel->setIcon(icon, QSize(cell, cell));
    ui->companyChangeLabel->setVisible(companies->constList().size() > 1);
}

void MainForm::updateAvatar()
{
    const qreal ratio = devicePixelRatioF();
    const int icon = projectIconSize();
    const int side = static_cast<int>(std::lround(icon * ratio));
    const QSize size(side, side);
    const User &user = Globals::instance().options()->currentUser();
    QPixmap picture = user.avatarUrl().isEmpty()
        ? PixmapUtils::roundLogo(QPixmap(QStringLiteral(":/assets/images/gear.png")), size)
        : user.avatar(size);
    picture.setDevicePixelRatio(ratio);
    const int failed = Globals::instance().settings()->failedHotKeysCount();
    if (failed > 0) {
        const QSize badge(static_cast<int>(std::lround(std::lround(side * 55.0) / 100.0)),
                          static_cast<int>(std::lround(std::lround(side * 55.0) / 100.0)));
        picture
            = PixmapUtils::notificationLogo(picture, size, QString::number(failed), badge,
                                            Qt::white, QColor(0xc4, 0x45, 0x12), Qt::transparent);
        picture.setDevicePixelRatio(ratio);
    }
    const int cell = projectCellSize();
    ui->avatarLabel->setIcon(picture, QSize(cell, cell));
}
