// The main form's side of the task list: what the lists ask of the form,
// and the form's list operations, which the lists carry out.
#include "mainform.h"

#include "core/formmemory.h"
#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "mainwindow/tasklists.h"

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
