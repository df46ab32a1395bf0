#include "mainwindow/tasklists.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "comments/syncbutton.h"
#include "core/formmemory.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/screenhelpers.h"
#include "entities/entitycollection.h"
#include "entities/requests/ticketinfoapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/formappearance.h"
#include "mainwindow/mainformrequests.h"
#include "platform/iconfont/iconfontkit.h"
#include "tasks/currenttaskbar.h"
#include "tasks/hintwidget.h"
#include "tasks/hoveringlistview.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/requests/ticketspagefinderapi.h"
#include "tasks/ticketcreator.h"
#include "tasks/ticketitemdelegate.h"
#include "tasks/ticketsmodel.h"
#include "tracking/task.h"
#include "widgets/clickablelabel.h"
#include "widgets/formmetrics.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>

namespace {

using mainform::copyOf;

// The first three rows of the task list host widgets; a task's row is its
// collection row plus these.
constexpr int hostRows = 3;

// Font Awesome glyphs of the search switch.
constexpr int searchGlyph = 0xf002;
constexpr int closeSearchGlyph = 0xf00d;

// The list's order: unread first, then starred, then by priority, then the
// latest activity.
const Sortings &listSortings()
{
    static const Sortings sortings {QStringLiteral("-is_unread"), QStringLiteral("-is_starred"),
                                    QStringLiteral("-priority_weight"),
                                    QStringLiteral("-dta_last_event")};
    return sortings;
}

bool isQuoted(const QString &text)
{
    return text.size() >= 2
        && ((text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
            || (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))));
}

// The search words without the quotes that make a number a keyword.
QString unquoted(const QString &text)
{
    return isQuoted(text) ? text.mid(1, text.size() - 2) : text;
}

} // namespace

TaskLists::TaskLists(Ui::MainForm *ui, EntityCollection *tickets, EntityCollection *projects,
                     Options *options, FormMemory *memory, Form form, State state, QWidget *host)
    : QObject(host)
    , ui(ui)
    , m_host(host)
    , m_tickets(tickets)
    , m_projects(projects)
    , m_options(options)
    , m_memory(memory)
    , m_form(std::move(form))
    , m_state(state)
    , m_api(new TicketsAPI(tickets, this))
    , m_infoApi(new TicketInfoAPI(this))
    , m_model(new TicketsModel(tickets, m_api, this))
{
    m_api->setSmallPage(true);
}

// --- The view ----------------------------------------------------------------

void TaskLists::setUpView()
{
    HoveringListView *view = ui->ticketsListView;
    view->setContextMenuPolicy(Qt::PreventContextMenu);
    view->setLineWidth(0);
    view->setModel(m_model);
    m_delegate = new TicketItemDelegate(view);
    view->setItemDelegate(m_delegate);
    view->setCursorRole(TicketsModel::CursorShapeRole);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// --- The task creator ---------------------------------------------------------

// It floats over the task list's first row, follows the current project and
// its tags, and opens the task it created.
void TaskLists::setUpTicketCreator()
{
    QListView *list = ui->ticketsListView;
    m_creator = new TicketCreator(list->viewport());
    m_creator->setFixedWidth(columnWidth());
    m_creator->hide();
    Globals::instance().setTicketCreator(m_creator);
    connect(m_creator, &BaseEditor::resizedwindow, list, [this] {
        followTicketCreatorSize();
        QListView *tasks = ui->ticketsListView;
        if (m_creator->height() < tasks->height() - 9)
            tasks->scrollTo(tasks->model()->index(0, 0));
        else
            tasks->verticalScrollBar()->setValue(m_creator->height() - tasks->viewport()->height());
    });
    connect(m_creator, &TicketCreator::visibleChanged, list, [this] { followTicketCreatorSize(); });
    connect(m_creator, &TicketCreator::goToTicket, m_host, [this](int id) {
        openAfterNextLoad(id, false);
        updateTickets();
    });
    const auto followForOwners = [this] {
        if (m_options->currentUser().isOwner())
            updateTicketCreatorProject();
    };
    connect(m_tickets, &EntityCollection::allUpdated, m_host, followForOwners);
    connect(m_projects, &EntityCollection::entityUpdated, m_host, followForOwners);
}

void TaskLists::followTicketCreatorSize()
{
    QAbstractItemModel *model = ui->ticketsListView->model();
    if (m_delegate && model)
        emit m_delegate->sizeHintChanged(model->index(0, 0));
}

void TaskLists::updateTicketCreatorProject()
{
    if (!m_creator)
        return;
    int id = m_projects->currentId();
    if (id < 0) {
        const QVector<EntityBase *> &list = m_tickets->constList();
        if (list.isEmpty())
            return;
        id = static_cast<Ticket *>(list.first())->idProject();
        if (id < 0)
            return;
    }
    if (m_projects->indexById(id) < 0)
        return;
    const bool owner = m_options->currentUser().isOwner();
    m_creator->setVisible(m_form.currentProject() >= 0 && (!m_state.companyChosenByUser || owner));
    m_creator->setProjectId(id);
}

// --- Filters and messages ------------------------------------------------------

void TaskLists::updateFiltersPage()
{
    const bool searching = isSearching();
    if (searching) {
        ui->filtersStackedWidget->setCurrentWidget(ui->keywordSearchPage);
        ui->keywordLineEdit->setFocus(Qt::OtherFocusReason);
    } else {
        ui->filtersStackedWidget->setCurrentWidget(ui->filtersPage);
        ui->keywordLineEdit->clear();
        m_model->setSearchText(QString());
    }
    const qreal ratio = m_host->devicePixelRatioF();
    const int side = roundHalfAway(roundHalfAway(projectIconSize() / 2.0) * ratio);
    const QPixmap glyph = Globals::instance()
                              .awesome()
                              ->icon(searching ? closeSearchGlyph : searchGlyph)
                              .pixmap(side, side);
    const int shown = roundHalfAway(projectCellSize() / 2.0);
    ui->keywordSearchLabel->setIcon(glyph, QSize(shown, shown));

    QWidget *window = Globals::instance().mainWindow();
    QScreen *screen = window ? window->screen() : m_host->screen();
    qInfo() << "MainForm::updateFiltersPage mwScreenScale" << screenScaleFactor(screen) << "dpr"
            << ratio << "iconSize" << glyph.size();
}

void TaskLists::showMessage(const QString &message)
{
    ui->messageLabel->setText(message);
}

void TaskLists::showNoTicketsFoundMessage()
{
    clearRowCaches();
    if (CurrentTaskBar *bar = m_state.taskBar)
        bar->forgetOpenedTicket();
    showMessage(m_tickets->constList().isEmpty()
                    ? QCoreApplication::translate("MainForm", "No tickets found")
                    : QString());
}

void TaskLists::markTaskBarTicket()
{
    CurrentTaskBar *bar = m_state.taskBar;
    if (!bar)
        return;
    const Task *task = bar->currentTask();
    markCurrentTicket(task ? task->ticketId() : -1);
}

void TaskLists::connectModel()
{
    HoveringListView *view = ui->ticketsListView;
    connect(ui->hintWidget, &HintWidget::hintUpdated, view, &QListView::doItemsLayout);
    connect(m_model, &TicketsModel::moveToEnd, view, &QAbstractItemView::scrollToBottom);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TaskLists::showNoTicketsFoundMessage);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            &TaskLists::showNoTicketsFoundMessage);
    connect(m_delegate, &TicketItemDelegate::enterTicket, this,
            [this](int ticketId) { m_form.openTask(ticketId); });
    connect(m_delegate, &TicketItemDelegate::hoverChanged, view, &HoveringListView::onHoverChanged);
    connect(m_delegate, &TicketItemDelegate::hoverButtonChanged, view,
            &HoveringListView::onButtonHoverChanged);
}

void TaskLists::connectControlBar()
{
    connect(ui->ticketsListView, &HoveringListView::verticalScrollBarShown, this,
            [this](bool shown, int width) {
                FormAppearance::setControlBarRightMargin(ui, shown, width);
            });
}

void TaskLists::connectList()
{
    connect(m_api, &BaseAPI::finished, this, &TaskLists::onTicketsReply);
    connect(m_api, &BaseAPI::error, this, [this](BaseAPI *api) {
        // The page the finder named did not arrive: a later page is no
        // answer to that search.
        m_pendingPageFound = false;
        if (api->isNetworkError())
            leaveKeywordMode();
    });
}

void TaskLists::connectSearch()
{
    connect(ui->keywordSearchLabel, &ClickableLabel::clicked, this,
            &TaskLists::keywordSearchToggled);
    connect(ui->keywordLineEdit, &QLineEdit::returnPressed, this, &TaskLists::updateSearch);
    ui->syncLabel->connectApi(m_infoApi);
    connect(m_infoApi, &BaseAPI::finished, this, [this] { onTicketLookedUp(m_infoApi, false); });
    connect(m_infoApi, &BaseAPI::error, this, [this] {
        m_form.lookupFailed();
        showNoTicketFoundMessage(m_infoApi->number());
    });
}

void TaskLists::markCurrentTicket(int ticketId)
{
    const int before = m_tickets->indexById(m_tickets->currentId());
    const int after = m_tickets->indexById(ticketId);
    m_tickets->setCurrentId(after != -1 ? ticketId : -1);
    for (const int row : {before, after}) {
        if (row < 0)
            continue;
        m_delegate->invalidateRow(row + hostRows);
        ui->ticketsListView->update(m_model->index(row + hostRows, 0));
    }
}

void TaskLists::clearRowCaches()
{
    m_delegate->clearCaches();
}

// --- The list request ----------------------------------------------------------

Filters TaskLists::listFilters() const
{
    Filters filters;
    switch (ui->ticketFilter->currentIndex()) {
    case 1:
        filters.insert(QStringLiteral("is_open"), QStringLiteral("1"));
        break;
    case 2:
        filters.insert(QStringLiteral("is_open"), QStringLiteral("0"));
        break;
    default:
        break;
    }
    if (ui->assigneeFilter->currentIndex() == 1)
        filters.insert(QStringLiteral("id_assigned_user"),
                       QString::number(m_options->currentUser().id()));
    if (m_projects->currentId() >= 0)
        filters.insert(QStringLiteral("id_project"), QString::number(m_projects->currentId()));
    return filters;
}

void TaskLists::updateTickets()
{
    if (m_mode == 1) {
        updateSearch();
        return;
    }
    m_model->setSearchText(unquoted(ui->keywordLineEdit->text()));
    // Only the newest filters follow the request in flight.
    m_api->clearPendingCalls();
    enqueueApiRequest(m_api, listFilters(), listSortings());
}

void TaskLists::updateSearch()
{
    const QString text = ui->keywordLineEdit->text();
    bool isNumber = false;
    const int number = isQuoted(text) ? 0 : text.toInt(&isNumber);
    if (isNumber) {
        enqueueApiRequest(m_infoApi, number);
        return;
    }
    Filters filters;
    if (m_projects->currentId() >= 0)
        filters.insert(QStringLiteral("id_project"), QString::number(m_projects->currentId()));
    const QString keyword = unquoted(text);
    if (m_mode == 1)
        filters.insert(QStringLiteral("keyword"), keyword);
    m_model->setSearchText(keyword);
    m_api->clearPendingCalls();
    enqueueApiRequest(m_api, filters, listSortings());
}

void TaskLists::findPageTickets(Filters &filters, Sortings &sortings)
{
    if (m_mode == 1) {
        qWarning() << "findPageTickets::updateSearch";
        updateSearch();
        return;
    }
    const Filters own = listFilters();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        filters.insert(it.key(), it.value());
    sortings.append(listSortings());
}

void TaskLists::keywordSearchToggled()
{
    if (m_mode == 0) {
        m_mode = 1;
    } else {
        m_mode = 0;
        // The field is cleared first, so the filters' list goes out.
        ui->keywordLineEdit->clear();
        m_form.restoreList();
        updateTickets();
    }
    updateFiltersPage();
}

void TaskLists::leaveKeywordMode()
{
    if (m_mode == 0)
        return;
    m_mode = 0;
    updateFiltersPage();
}

void TaskLists::updateCounts(int count)
{
    int &lastCountSeen = m_memory->lastCountSeen;
    if (count == lastCountSeen)
        return;
    lastCountSeen = count;
    updateTickets();
}

void TaskLists::showNoTicketFoundMessage(int ticketNumber)
{
    showMessage(QCoreApplication::translate("MainForm", "Ticket with number %1 does not exist.")
                    .arg(ticketNumber));
}

// --- A list page arrives ------------------------------------------------------

void TaskLists::onTicketsReply()
{
    m_form.pageArrived();
    if (m_pendingTicketId == -1)
        return;
    if (Globals::instance().ticketById(m_pendingTicketId)) {
        const int id = m_pendingTicketId;
        m_pendingTicketId = -1;
        m_pendingPageFound = false;
        m_form.openTask(id);
        return;
    }
    if (m_pendingPageFound) {
        // The page the finder named no longer holds the task (the list
        // changed meanwhile); asking again could go round for ever.
        qWarning() << "MainForm: task" << m_pendingTicketId << "is not on its page; search ends";
        m_pendingTicketId = -1;
        m_pendingPageFound = false;
        return;
    }
    findPendingTicketPage();
}

void TaskLists::openAfterNextLoad(int ticketId, bool freshSearch)
{
    m_pendingTicketId = ticketId;
    if (freshSearch)
        m_pendingPageFound = false;
}

void TaskLists::findPendingTicketPage()
{
    auto *finder = new TicketsPageFinderAPI(this);
    connect(finder, &BaseAPI::finished, this, [this, finder] { onPageFinderReply(finder); });
    connect(finder, &BaseAPI::error, this, [this, finder] {
        finder->deleteLater();
        m_pendingTicketId = -1;
        m_pendingPageFound = false;
    });
    Filters filters;
    Sortings sortings;
    findPageTickets(filters, sortings);
    enqueueApiRequest(finder, filters, sortings, m_pendingTicketId);
}

void TaskLists::onPageFinderReply(TicketsPageFinderAPI *finder)
{
    if (finder->isFound()) {
        qDebug().noquote() << "TicketsPageFinderAPI::finded: page " << finder->foundPage() + 1
                           << " currentpage: " << finder->currentPage();
        finder->deleteLater();
        m_pendingPageFound = true;
        const int page = qMax(finder->foundPage() + 1, 0);
        m_api->clearPendingCalls();
        // The page is asked for with the filters of the list shown.
        auto sendPage = [this, page] {
            m_api->setCurrentPage(page);
            m_api->sendRequest();
        };
        if (m_api->isBusy())
            m_api->appendPendingCall(sendPage);
        else
            sendPage();
    } else if (finder->hasNextPage()) {
        qDebug() << "TicketsPageFinderAPI::hasMorePage";
        finder->sendNextPage();
    } else {
        qDebug() << "TicketsPageFinderAPI::NoPage";
        finder->deleteLater();
        m_pendingTicketId = -1;
    }
}

// --- Tasks looked up ------------------------------------------------------------

bool TaskLists::enterTicketByNumber(int ticketNumber)
{
    for (const EntityBase *entity : m_tickets->constList()) {
        const auto *ticket = static_cast<const Ticket *>(entity);
        if (ticket->number() == ticketNumber) {
            m_form.openTask(ticket->id());
            return true;
        }
    }
    return false;
}

void TaskLists::searchTicketByNumber(int ticketNumber)
{
    auto *lookup = new TicketInfoAPI(this);
    connect(lookup, &BaseAPI::finished, this, [this, lookup] {
        onTicketLookedUp(lookup, true);
        lookup->deleteLater();
    });
    connect(lookup, &BaseAPI::error, this, [this, lookup] {
        showNoTicketFoundMessage(lookup->number());
        lookup->deleteLater();
    });
    enqueueApiRequest(lookup, ticketNumber);
}

// The task of a lookup by number: the list goes to its page and opens it.
// From the current-task bar the task's project is shown first.
void TaskLists::onTicketLookedUp(TicketInfoAPI *lookup, bool followProject)
{
    ui->messageLabel->clear();
    std::unique_ptr<Ticket> ticket = copyOf(lookup->ticket());
    if (followProject && ticket->idProject() != m_form.currentProject()) {
        qDebug() << "CurrentTaskBar::searchTicket " << ticket->idProject();
        m_form.showProject(ticket->idProject());
    }
    if (ticket->id() < 1) {
        qWarning() << "MainForm: the task looked up has no id; nothing to open";
        return;
    }
    if (followProject)
        qDebug() << "CurrentTaskBar::searchTicket::findPagesByTicket";
    findPagesByTicket(std::move(ticket));
}

void TaskLists::findPagesByTicket(std::unique_ptr<Ticket> ticket)
{
    qDebug() << "MainForm::findPagesByTicket";
    leaveKeywordMode();
    const int state = ui->ticketFilter->currentIndex();
    if (state == 1 && !ticket->isOpen()) {
        m_filterToRestore = 1;
        ui->ticketFilter->setCurrentIndex(2);
    } else if (state == 2 && ticket->isOpen()) {
        m_filterToRestore = 2;
        ui->ticketFilter->setCurrentIndex(1);
    }
    if (ui->assigneeFilter->currentIndex() != 0
        && m_options->currentUser().id() != ticket->idAssignedUser())
        ui->assigneeFilter->setCurrentIndex(0);
    if (m_projects->currentId() >= 0 && m_projects->currentId() != ticket->idProject())
        m_form.showProject(ticket->idProject());
    m_pendingTicketId = ticket->id();
    m_pendingPageFound = false;
    updateTickets();
}
