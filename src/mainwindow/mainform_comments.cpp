// The main form's comments page, kept by its page object: the specified
// slot passes on to it, and the form answers what the page asks of it.
#include "mainform.h"
#include "ui_mainform.h"

#include "entities/ticket.h"
#include "mainwindow/commentspage.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/tasklists.h"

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
