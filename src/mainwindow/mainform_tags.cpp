// The main form's tags, kept by its tag controller: the specified slots
// pass on to it.
#include "mainform.h"
#include "ui_mainform.h"

#include "mainwindow/tagscontroller.h"
#include "mainwindow/tasklists.h"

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
