#include "mainwindow/taskentry.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "comments/commentdelegate.h"
#include "comments/commenteditor.h"
#include "comments/commentsview.h"
#include "comments/sendbuttontooltip.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/entitycollection.h"
#include "entities/requests/commentgetapi.h"
#include "entities/requests/commentsapi.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/commentspage.h"
#include "mainwindow/mainformrequests.h"
#include "mainwindow/tagscontroller.h"
#include "mainwindow/tasklists.h"
#include "tasks/currenttaskbar.h"
#include "widgets/tooltipwidget.h"

#include <QDebug>
#include <QPushButton>

using mainform::socketConnected;

TaskEntry::TaskEntry(Ui::MainForm *ui, EntityCollection *tickets, EntityCollection *projects,
                     EntityCollection *comments, CommentsAPI *api, TaskLists *lists,
                     TagsController *tags, State state, Form form, QWidget *host)
    : QObject(host)
    , ui(ui)
    , m_tickets(tickets)
    , m_projects(projects)
    , m_comments(comments)
    , m_api(api)
    , m_lists(lists)
    , m_tags(tags)
    , m_state(state)
    , m_form(std::move(form))
    , m_host(host)
{ }

CommentsPage *TaskEntry::createPage(CommentsModel *model, CommentItemCacheDelegate *delegate)
{
    CommentsPage::Form form;
    form.openTask = [this] {
        return m_state.openTaskId;
    };
    form.findTaskPage = [this](std::unique_ptr<Ticket> ticket) {
        m_lists->findPagesByTicket(std::move(ticket));
    };
    form.priorityChanged = [this](std::unique_ptr<Ticket> ticket) {
        onPriorityChanged(std::move(ticket));
    };
    form.enterTask = [this](int ticketId) {
        enterById(ticketId);
    };
    form.leaveTask = [this] {
        leave();
    };
    form.taskBar = [this] {
        return m_state.taskBar;
    };
    return new CommentsPage(ui, model, m_api, delegate, std::move(form), m_host);
}

void TaskEntry::setUpEditor()
{
    CommentEditor *editor = ui->commentEditor;
    Globals::instance().setCommentEditor(editor);
    // Hovering the send button offers the two keys that may send.
    QPushButton *send = editor->sendButton();
    send->installEventFilter(new SendButtonToolTip(m_host, send, m_host));
    // The task as the service now has it replaces the hub's copy; for the
    // open task the list then shows the page that holds it, whose reply
    // opens it again.
    connect(editor, &CommentEditor::statusChanged, m_host, [this](Ticket *changed) {
        std::unique_ptr<Ticket> owned(changed);
        owned->setParent(nullptr);
        if (Ticket *ticket = Globals::instance().ticketById(owned->id()))
            ticket->fromVariant(owned->toVariant());
        if (m_state.page->isCurrent() && owned->id() == m_state.openTaskId)
            m_lists->findPagesByTicket(std::move(owned));
    });
}

void TaskEntry::enterById(int ticketId)
{
    if (const Ticket *ticket = Globals::instance().ticketById(ticketId))
        enter(ticket);
}

void TaskEntry::enter(const Ticket *ticket)
{
    if (!ticket)
        return;
    // The comments of the task before go; the view repaints once the new
    // ones are in.
    ui->commentsView->setUpdatesEnabled(false);
    deletePlayers();
    ui->commentsView->clearTextSelection();
    Globals::instance().htmlLinkCache().clear();
    // A refresh of the open task (after a change of its name, star, tag or
    // priority) keeps what is being written; another task starts empty.
    if (ticket->id() != m_state.openTaskId) {
        ui->commentEditor->clear();
        ui->commentEditor->clearId();
    }
    m_lists->leaveKeywordMode();
    ui->messageLabel->clear();
    CurrentTaskBar *bar = m_state.taskBar;
    if (m_form.timerRunning())
        bar->setOpenedTicketId(ticket->id());
    else
        setTicketToTaskBar(ticket);
    m_state.openTaskProjectId = ticket->idProject();
    if (m_state.projectId < 0)
        m_tags->onUpdateCategory(0);

    CommentsPage *page = m_state.page;
    const int priority = page->showTaskHeader(*ticket);

    if (!socketConnected()) {
        // Offline nothing is read, so the page keeps what it showed.
        ui->commentsView->setUpdatesEnabled(true);
        bar->updateSpentTimes();
        return;
    }
    page->setPriorityRow(8 - priority);
    const bool owner = Globals::instance().options()->currentUser().isOwner();
    ui->tag->setEnabled(owner);
    ui->bug->setEnabled(owner);
    ui->priorityLabel->setEnabled(owner);
    ui->ticketNameLabel->setReadOnly(!owner);
    m_state.openTaskId = ticket->id();
    ui->commentEditor->setTicketId(ticket->id());
    Globals::instance().setStartStopActionEnabled(true);
    bar->show();
    ui->horizontalLine->show();
    ui->taskbarContainerWidget->show();
    enqueueApiRequest(m_api, ticket->number());
}

void TaskEntry::deletePlayers()
{
    if (m_state.page)
        m_state.page->delegate()->deletePlayers();
}

void TaskEntry::leave()
{
    qDebug() << "MainForm::onLeaveTicketComments";
    deletePlayers();
    ui->commentsView->clearTextSelection();
    m_state.openTaskId = -1;
    m_state.openTaskProjectId = -1;
    // Coming back from another page the list is read again; on the list
    // itself it is current already.
    const bool wasOnList = ui->ticketsStackedWidget->currentWidget() == ui->ticketsListPage;
    const int filterToRestore = m_lists->filterToRestore();
    const bool restoreFilter = filterToRestore != -1
        && filterToRestore != ui->ticketFilter->currentIndex() && !m_lists->hasPendingTicket()
        && ui->ticketsStackedWidget->currentWidget() != ui->ticketsListPage;
    if (restoreFilter) {
        qDebug() << "onLeaveTicketComments::changeStatusOnLeave:";
        ui->ticketFilter->setCurrentIndex(filterToRestore);
        m_lists->forgetFilterToRestore();
    }
    ui->ticketsStackedWidget->setCurrentWidget(ui->ticketsListPage);
    CurrentTaskBar *bar = m_state.taskBar;
    if (!Globals::instance().isTracking() && bar) {
        bar->showTaskTimes();
        m_form.disableTrackingAction();
    }
    ui->commentEditor->clear();
    ui->keywordLineEdit->clear();
    if (!wasOnList)
        m_lists->updateTickets();
    Globals::instance().htmlLinkCache().clear();
}

void TaskEntry::setTicketToTaskBar(const Ticket *ticket)
{
    CurrentTaskBar *bar = m_state.taskBar;
    if (!ticket || !bar)
        return;
    if (m_projects->currentId() != -1)
        m_form.showProject(ticket->idProject());
    bar->setTaskForTicket(ticket);
}

void TaskEntry::connectSocket(SocketIO *socket)
{
    connect(socket, &SocketIO::newIssueCommentRequested, m_comments,
            [this](int64_t idComment, int64_t idIssue, bool) { onNewComment(idComment, idIssue); });
}

// Without a filter switched for the task, the list shown is reloaded and
// opens it again; else the filters that hold the task are found again.
void TaskEntry::onPriorityChanged(std::unique_ptr<Ticket> ticket)
{
    if (m_lists->filterToRestore() == -1) {
        m_lists->openAfterNextLoad(m_state.openTaskId, false);
        m_lists->updateTickets();
    } else {
        m_lists->findPagesByTicket(std::move(ticket));
    }
}

// The list refreshes its marks when the task is on the page, goes to the
// task's page when it is the open one and is not, and the open task gets
// the comment.
void TaskEntry::onNewComment(qint64 idComment, qint64 idIssue)
{
    if (m_tickets->indexById(int(idIssue)) != -1) {
        m_lists->updateTickets();
    } else if (m_state.openTaskId != -1 && idIssue == m_state.openTaskId && idIssue > 0
               && ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage) {
        qDebug() << "SocketIO::newIssueCommentRequested updatePage" << idIssue;
        m_lists->openAfterNextLoad(m_state.openTaskId, true);
        m_lists->updateTickets();
    }
    if (m_state.openTaskId == -1 || idIssue != m_state.openTaskId)
        return;
    auto *fetch = new CommentGetAPI(m_comments, m_host);
    connect(fetch, &BaseAPI::finished, fetch, &QObject::deleteLater);
    connect(fetch, &BaseAPI::error, fetch, &QObject::deleteLater);
    enqueueApiRequest(fetch, int(idComment));
}
