// The task creator of the main form: it floats over the task list's first
// row, follows the current project and its tags, and opens the task it
// created.
#include "mainform.h"
#include "ui_mainform.h"

#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/tasklists.h"
#include "tasks/ticketcreator.h"
#include "tasks/ticketitemdelegate.h"
#include "widgets/formmetrics.h"

#include <QScrollBar>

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
