// The main form's task list: the filters and the keyword search, the list
// request they make, tasks looked up by number, and the search for the page
// that holds a given task.
#include "mainform.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "comments/syncbutton.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/requests/ticketinfoapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/mainformrequests.h"
#include "tasks/currenttaskbar.h"
#include "tasks/requests/ticketsapi.h"
#include "tasks/requests/ticketspagefinderapi.h"
#include "tasks/ticketsmodel.h"
#include "widgets/clickablelabel.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

using mainform::copyOf;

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

void MainForm::connectSearch()
{
    connect(ui->keywordSearchLabel, &ClickableLabel::clicked, this,
            &MainForm::keywordSearchToggled);
    connect(ui->keywordLineEdit, &QLineEdit::returnPressed, this, &MainForm::updateSearch);
    ui->syncLabel->connectApi(ticketInfoApi);
    connect(ticketInfoApi, &BaseAPI::finished, this,
            [this] { onTicketLookedUp(ticketInfoApi, false); });
    connect(ticketInfoApi, &BaseAPI::error, this, [this] {
        commentsTicketId = -2;
        showNoTicketFoundMessage(ticketInfoApi->number());
    });
}

// --- The list request ----------------------------------------------------------

Filters MainForm::listFilters() const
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
                       QString::number(Globals::instance().options()->currentUser().id()));
    if (projects->currentId() >= 0)
        filters.insert(QStringLiteral("id_project"), QString::number(projects->currentId()));
    return filters;
}

void MainForm::updateTickets()
{
    if (ticketsListMode == 1) {
        updateSearch();
        return;
    }
    ticketsModel->setSearchText(unquoted(ui->keywordLineEdit->text()));
    // Only the newest filters follow the request in flight.
    ticketsApi->clearPendingCalls();
    enqueueApiRequest(ticketsApi, listFilters(), listSortings());
}

// A typed number opens that task; anything else, or a quoted number, is
// searched for in the tasks' names.
void MainForm::updateSearch()
{
    const QString text = ui->keywordLineEdit->text();
    bool isNumber = false;
    const int number = isQuoted(text) ? 0 : text.toInt(&isNumber);
    if (isNumber) {
        enqueueApiRequest(ticketInfoApi, number);
        return;
    }
    Filters filters;
    if (projects->currentId() >= 0)
        filters.insert(QStringLiteral("id_project"), QString::number(projects->currentId()));
    const QString keyword = unquoted(text);
    if (ticketsListMode == 1)
        filters.insert(QStringLiteral("keyword"), keyword);
    ticketsModel->setSearchText(keyword);
    ticketsApi->clearPendingCalls();
    enqueueApiRequest(ticketsApi, filters, listSortings());
}

void MainForm::findPageTickets(Filters &filters, Sortings &sortings)
{
    if (ticketsListMode == 1) {
        qWarning() << "findPageTickets::updateSearch";
        updateSearch();
        return;
    }
    const Filters own = listFilters();
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        filters.insert(it.key(), it.value());
    sortings.append(listSortings());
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
    if (ticketsListMode == 0) {
        ticketsListMode = 1;
    } else {
        ticketsListMode = 0;
        // The field is cleared first, so the filters' list goes out.
        ui->keywordLineEdit->clear();
        restoreTickets();
        updateTickets();
    }
    updateFiltersPage();
}

void MainForm::leaveKeywordMode()
{
    if (ticketsListMode == 0)
        return;
    ticketsListMode = 0;
    updateFiltersPage();
}

void MainForm::updateCounts(int count)
{
    int &lastCountSeen = Globals::instance().formMemory().lastCountSeen;
    if (count == lastCountSeen)
        return;
    lastCountSeen = count;
    updateTickets();
}

void MainForm::showNoTicketFoundMessage(int ticketNumber)
{
    showTicketListMessage(tr("Ticket with number %1 does not exist.").arg(ticketNumber));
}

// --- A list page arrives ------------------------------------------------------

void MainForm::onTicketsReply()
{
    selectTicketByCurrentTask();
    tickets->setCacheKey(ticketsCacheKey());
    storeTickets();
    emit ticketsLoaded();
    if (pendingTicketId == -1)
        return;
    if (Globals::instance().ticketById(pendingTicketId)) {
        const int id = pendingTicketId;
        pendingTicketId = -1;
        pendingPageFound = false;
        onEnterTicketCommentsById(id);
        return;
    }
    if (pendingPageFound) {
        // The page the finder named no longer holds the task (the list
        // changed meanwhile); asking again could go round for ever.
        qWarning() << "MainForm: task" << pendingTicketId << "is not on its page; search ends";
        pendingTicketId = -1;
        pendingPageFound = false;
        return;
    }
    findPendingTicketPage();
}

void MainForm::findPendingTicketPage()
{
    auto *finder = new TicketsPageFinderAPI(this);
    connect(finder, &BaseAPI::finished, this, [this, finder] { onPageFinderReply(finder); });
    connect(finder, &BaseAPI::error, this, [this, finder] {
        finder->deleteLater();
        pendingTicketId = -1;
    });
    Filters filters;
    Sortings sortings;
    findPageTickets(filters, sortings);
    enqueueApiRequest(finder, filters, sortings, pendingTicketId);
}

void MainForm::onPageFinderReply(TicketsPageFinderAPI *finder)
{
    if (finder->isFound()) {
        qDebug().noquote() << "TicketsPageFinderAPI::finded: page " << finder->foundPage() + 1
                           << " currentpage: " << finder->currentPage();
        finder->deleteLater();
        pendingPageFound = true;
        const int page = qMax(finder->foundPage() + 1, 0);
        ticketsApi->clearPendingCalls();
        // The page is asked for with the filters of the list shown.
        auto sendPage = [this, page] {
            ticketsApi->setCurrentPage(page);
            ticketsApi->sendRequest();
        };
        if (ticketsApi->isBusy())
            ticketsApi->appendPendingCall(sendPage);
        else
            sendPage();
    } else if (finder->hasNextPage()) {
        qDebug() << "TicketsPageFinderAPI::hasMorePage";
        finder->sendNextPage();
    } else {
        qDebug() << "TicketsPageFinderAPI::NoPage";
        finder->deleteLater();
        pendingTicketId = -1;
    }
}

// --- Tasks looked up ------------------------------------------------------------

bool MainForm::enterTicketByNumber(int ticketNumber)
{
    for (const EntityBase *entity : tickets->constList()) {
        const auto *ticket = static_cast<const Ticket *>(entity);
        if (ticket->number() == ticketNumber) {
            onEnterTicketCommentsById(ticket->id());
            return true;
        }
    }
    return false;
}

void MainForm::searchTicketByNumber(int ticketNumber)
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
void MainForm::onTicketLookedUp(TicketInfoAPI *lookup, bool followProject)
{
    ui->messageLabel->clear();
    std::unique_ptr<Ticket> ticket = copyOf(lookup->ticket());
    if (followProject && ticket->idProject() != currentProjectId) {
        qDebug() << "CurrentTaskBar::searchTicket " << ticket->idProject();
        setCurrentProject(ticket->idProject());
        companyChosenByUser = false;
    }
    if (ticket->id() < 1) {
        qWarning() << "MainForm: the task looked up has no id; nothing to open";
        return;
    }
    if (followProject)
        qDebug() << "CurrentTaskBar::searchTicket::findPagesByTicket";
    findPagesByTicket(std::move(ticket));
}

// Shows the filters that hold the task, then loads the list; its reply
// opens the task or starts the search for its page.
void MainForm::findPagesByTicket(std::unique_ptr<Ticket> ticket)
{
    qDebug() << "MainForm::findPagesByTicket";
    leaveKeywordMode();
    const int state = ui->ticketFilter->currentIndex();
    if (state == 1 && !ticket->isOpen()) {
        ticketFilterToRestore = 1;
        ui->ticketFilter->setCurrentIndex(2);
    } else if (state == 2 && ticket->isOpen()) {
        ticketFilterToRestore = 2;
        ui->ticketFilter->setCurrentIndex(1);
    }
    if (ui->assigneeFilter->currentIndex() != 0
        && Globals::instance().options()->currentUser().id() != ticket->idAssignedUser())
        ui->assigneeFilter->setCurrentIndex(0);
    if (projects->currentId() >= 0 && projects->currentId() != ticket->idProject()) {
        setCurrentProject(ticket->idProject());
        companyChosenByUser = false;
    }
    pendingTicketId = ticket->id();
    pendingPageFound = false;
    updateTickets();
}
