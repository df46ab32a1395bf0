#include "mainwindow/formselection.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/requests/appinitapi.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "mainwindow/mainformrequests.h"
#include "mainwindow/projectchoice.h"
#include "mainwindow/projectspane.h"
#include "mainwindow/sessioncache.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/taskentry.h"
#include "mainwindow/tasklists.h"
#include "tasks/hoveringlistview.h"
#include "tasks/iconitemdelegate.h"
#include "tasks/projectsmodel.h"
#include "tasks/projectsmodelproxy.h"
#include "tasks/requests/projectsapi.h"
#include "tasks/requests/ticketsapi.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>

using mainform::socketConnected;

FormSelection::FormSelection(Ui::MainForm *ui, Lists lists, State state, SessionCache *cache,
                             TaskLists *taskLists, TagsController *tags, TaskEntry *entry,
                             QString userEmail, Form form, QWidget *host)
    : QObject(host)
    , ui(ui)
    , m_lists(lists)
    , m_state(state)
    , m_cache(cache)
    , m_taskLists(taskLists)
    , m_tags(tags)
    , m_entry(entry)
    , m_form(std::move(form))
{
    HoveringListView *view = ui->projectsListView;
    view->setModel(m_lists.projectsProxy);
    m_delegate = new IconItemDelegate(view);
    view->setItemDelegate(m_delegate);
    view->setCursorRole(ProjectsModel::CursorShapeRole);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFocusPolicy(Qt::NoFocus);
    m_pane = new ProjectsPane(view, m_lists.projectsModel, m_lists.projectsProxy, this);

    m_choice = new ProjectChoice(m_lists.companies, m_lists.projects,
                                 &Globals::instance().formMemory(), this);
    m_choice->setUserEmail(userEmail);
    m_choice->setProjectSwitch([this](int id) { setCurrentProject(id); });
}

void FormSelection::connectLists()
{
    connect(m_lists.projectsProxy, &QAbstractItemModel::dataChanged, this,
            [this] { m_pane->selectCurrentProjectRow(m_state.projectId); });
    connect(ui->projectsListView, &QAbstractItemView::pressed, this,
            &FormSelection::onProjectPressed);
    connect(m_delegate, &IconItemDelegate::hoverChanged, ui->projectsListView,
            &HoveringListView::onHoverChanged);
    connect(m_lists.projectsApi, &BaseAPI::finished, m_lists.projectsModel,
            &ProjectsModel::updateHiddenCountPixmap);
    connect(ui->joinProject, &JoinProjectNotification::clicked, this,
            &FormSelection::dismissJoinNotice);
    connect(m_lists.projectsApi, &BaseAPI::finished, this,
            [this] { m_choice->onProjectsReply(m_state.companyId); });
    connect(m_choice, &ProjectChoice::projectApplied, this, [this] {
        ui->projectsListView->updateGeometry();
        emit projectLoaded();
    });
    connect(m_choice, &ProjectChoice::noticeRequested, this,
            [this](const QStringList &names, const QString &company) {
                ui->joinProject->setProjects(names, company);
                ui->ticketsStackedWidget->setCurrentWidget(ui->joinProjectNotificationPage);
            });
    connect(m_choice, &ProjectChoice::companySwitchRequested, this,
            &FormSelection::setCurrentCompanyInGui);
}

// The service says the company changed: the start-up call brings it, unless
// one is on its way.
void FormSelection::connectCompanyUpdates()
{
    connect(Globals::instance().options(), &Options::companyHasToBeUpdated, this, [this] {
        if (!m_lists.appInitApi->isBusy())
            m_lists.appInitApi->enqueue();
    });
}

void FormSelection::watchPanePaint()
{
    ui->projectsListView->viewport()->installEventFilter(this);
}

bool FormSelection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == ui->projectsListView->viewport())
        m_pane->selectCurrentProjectRow(m_state.projectId);
    return QObject::eventFilter(watched, event);
}

void FormSelection::dismissJoinNotice()
{
    m_choice->dismissNotice(m_state.companyId);
    m_state.companyProjectsStored = false;
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
}

// --- The company shown ---------------------------------------------------------

void FormSelection::setCurrentCompany(int companyId)
{
    setCurrentCompanyInGui(companyId);
    m_state.companyChosenByUser = true;
    updateProjects();
}

void FormSelection::applyCompanySettings(const Company &company)
{
    Options *options = Globals::instance().options();
    options->setCompanyId(company.uid());
    options->setTimezoneOffset(company.timezoneOffset());
    options->setScreensInterval(company.screensInterval());
    options->setScreensQuality(company.screensQuality());
}

void FormSelection::setCurrentCompanyInGui(int companyId)
{
    Globals &globals = Globals::instance();
    Options *options = globals.options();
    EntityCollection *companies = m_lists.companies;
    int id = companyId;
    if (companies->indexById(id) < 0)
        id = options->currentUser().idCompany();
    auto *company = qobject_cast<Company *>(companies->entityById(id));
    if (!company) {
        // None chosen yet and none known (offline with nothing cached): the
        // empty task list applies, not the comments page of no task that
        // the form starts on, with its placeholder texts.
        if (m_state.companyId == -1
            && ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage)
            ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
        return;
    }
    if (id == m_state.companyId) {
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

    if (m_state.companyId == -1) {
        m_state.companyId = id;
    } else {
        // The projects and tasks calls still on their way were sent for the
        // company left: their replies must not fill, or be cached as, this
        // company's lists.
        m_lists.projectsApi->abort();
        m_taskLists->api()->abort();
        m_cache->storeProjects();
        m_cache->storeTickets();
        m_cache->storeFilterIndexes();
        m_state.companyId = id;
        QElapsedTimer restoring;
        restoring.start();
        // The old company's lists do not stay on show when the new one has
        // nothing cached.
        m_lists.projects->fromVariant(QVariantMap());
        m_lists.tickets->fromVariant(QVariantMap());
        m_cache->restoreFilterIndexes();
        restoreProjects();
        m_form.restoreTickets();
        setCurrentProjectInGui(m_lists.projects->currentId());
        qInfo() << "MainForm: company cache restored in" << restoring.elapsed() << "ms";
        if (!m_lists.appInitApi->isBusy())
            m_lists.appInitApi->enqueue();
    }
    emit currentCompanyChanged(id);
}

void FormSelection::onCompanyPicked(int row, bool isCurrent)
{
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
    if (!isCurrent) {
        m_form.closeSettings();
        m_entry->leave();
    }
    m_state.selectFirstProjectPending = true;
    if (const EntityBase *company = m_lists.companies->entityAt(row))
        setCurrentCompany(company->id());
}

// --- Projects ----------------------------------------------------------------

void FormSelection::updateProjects()
{
    if (!socketConnected())
        return;
    enqueueApiRequest(m_lists.projectsApi,
                      Filters {{QStringLiteral("is_active"), QStringLiteral("1")}});
}

void FormSelection::restoreProjects()
{
    if (m_cache->restoreProjects())
        setCurrentProjectInGui(m_lists.projects->currentId());
}

void FormSelection::setCurrentProject(int projectId)
{
    setCurrentProjectInGui(projectId);
    if (!socketConnected()) {
        m_taskLists->showNoTicketsFoundMessage();
        m_taskLists->updateTickets();
        emit ticketsLoaded();
    }
}

void FormSelection::setCurrentProjectInGui(int projectId)
{
    int id = projectId;
    if (id != -1 && id == m_state.projectId)
        return;
    qInfo() << "MainForm::setCurrentProjectInGui, id = " << id;
    if (m_lists.projects->indexById(id) < 0)
        id = -1;
    if (id == m_state.projectId)
        return;
    qInfo() << "MainForm::setCurrentProjectInGui, setting current project id = " << id;
    m_lists.projects->setCurrentId(id);
    m_entry->leave();
    m_taskLists->leaveKeywordMode();
    m_state.projectId = id;
    m_pane->selectCurrentProjectRow(id);
    m_cache->storeTickets();
    m_form.restoreTickets();
    m_taskLists->updateTickets();
    emit currentProjectChanged(id);
    m_tags->forgetTags();
    m_taskLists->updateTicketCreatorProject();
    m_tags->onUpdateCategory(0);
}

void FormSelection::onProjectPressed(const QModelIndex &index)
{
    m_form.closeSettings();
    Project *project = nullptr;
    if (m_pane->press(index, &project) != ProjectsPane::Press::Project)
        return;
    if (ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage
        && project->id() == m_state.projectId) {
        m_entry->leave();
        return;
    }
    qInfo() << "projectstListView::clicked, setting current project with id =" << project->id();
    m_tags->onReturnFromManageCategories(project->id());
    setCurrentProject(project->id());
    m_state.companyChosenByUser = false;
}

void FormSelection::onProjectLoaded()
{
    if (m_state.companyChosenByUser) {
        qDebug() << "MainForm::projectLoaded";
        const QModelIndex first = m_lists.projectsProxy->index(1, 0);
        if (m_lists.projects->currentId() == -1 && first.isValid()
            && m_state.selectFirstProjectPending) {
            qDebug() << "MainForm::projectLoaded projectsListView::pressed";
            emit ui->projectsListView->pressed(first);
        }
    }
    m_state.selectFirstProjectPending = false;
}
