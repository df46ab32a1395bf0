#pragma once

#include <QObject>

#include <functional>
#include <memory>

class CommentItemCacheDelegate;
class CommentsAPI;
class CommentsModel;
class CommentsPage;
class CurrentTaskBar;
class EntityCollection;
class SocketIO;
class TagsController;
class TaskLists;
class Ticket;
class QWidget;

namespace Ui {
class MainForm;
}

// Opening a task's comments page in the main form and going back to the
// list: the header and the editor made ready, the task handed to the
// current-task bar, the comments asked for; comments pushed for the open
// task, and the open task refreshed after the editor changed it. Which task
// is open is the form's own state, read and written through the references
// given. GUI thread only.
class TaskEntry : public QObject
{
    Q_OBJECT

public:
    // Members of the form; the parts made after the entry are null until
    // then.
    struct State
    {
        int &openTaskId;
        int &openTaskProjectId;
        const int &projectId;
        CommentsPage *const &page;
        CurrentTaskBar *const &taskBar;
    };

    // What the entry asks of the form.
    struct Form
    {
        std::function<bool()> timerRunning;
        // Makes the project the one shown.
        std::function<void(int projectId)> showProject;
        // The shared start/stop action, once the page is left.
        std::function<void()> disableTrackingAction;
    };

    // comments is the collection of the open task's comments, filled by api;
    // host is the form, the parent.
    TaskEntry(Ui::MainForm *ui, EntityCollection *tickets, EntityCollection *projects,
              EntityCollection *comments, CommentsAPI *api, TaskLists *lists, TagsController *tags,
              State state, Form form, QWidget *host);

    // The comments page, which opens tasks and goes back to the list
    // through the entry.
    CommentsPage *createPage(CommentsModel *model, CommentItemCacheDelegate *delegate);
    // The editor registered with the hub, its send button's key offer, and
    // the task the editor reports changed put in place of the hub's copy.
    void setUpEditor();

    // The task of that id in the hub; nothing when it has none.
    void enterById(int ticketId);
    // Fills the comments page's header from the task and hands the task to
    // the current-task bar; online, the task's comments are asked for.
    void enter(const Ticket *ticket);
    // Back to the list; a state filter that a task lookup changed comes back
    // with it.
    void leave();
    void setTicketToTaskBar(const Ticket *ticket);
    // The comments pushed over the socket, before the form's own handlers.
    void connectSocket(SocketIO *socket);
    // The open task's priority changed at the service.
    void onPriorityChanged(std::unique_ptr<Ticket> ticket);

private:
    // The media players of the comments shown go.
    void deletePlayers();
    // A comment arrived for a task.
    void onNewComment(qint64 idComment, qint64 idIssue);

    Ui::MainForm *ui;
    EntityCollection *m_tickets;
    EntityCollection *m_projects;
    EntityCollection *m_comments;
    CommentsAPI *m_api;
    TaskLists *m_lists;
    TagsController *m_tags;
    State m_state;
    Form m_form;
    QWidget *m_host;
};
