#pragma once

#include "tasks/requests/listfilters.h"

#include <QObject>

#include <functional>
#include <memory>

class CurrentTaskBar;
class EntityCollection;
class Options;
class Ticket;
class TicketCreator;
class TicketInfoAPI;
class TicketItemDelegate;
class TicketsAPI;
class TicketsModel;
class TicketsPageFinderAPI;
class QWidget;
struct FormMemory;

namespace Ui {
class MainForm;
}

// The main form's task list: its model and row painter, the list request
// with the state, assignee and keyword filters that shape it, tasks looked up
// by number, the search for the page that holds a task to open, the message
// line under the list and the task creator floating over its first row.
class TaskLists : public QObject
{
    Q_OBJECT

public:
    // What the lists ask of the form.
    struct Form
    {
        // Opens the task's comments page.
        std::function<void(int ticketId)> openTask;
        // Shows another project's list, as a look-up of a task does.
        std::function<void(int projectId)> showProject;
        std::function<int()> currentProject;
        // A list page arrived (before a pending task is looked for on it).
        std::function<void()> pageArrived;
        // The last known tasks of the filters shown, from the cache.
        std::function<void()> restoreList;
        // The task-number look-up of the keyword field failed.
        std::function<void()> lookupFailed;
    };

    // Members of the form, read at each use.
    struct State
    {
        // The user picked the company shown (its first project is pressed
        // for them).
        const bool &companyChosenByUser;
        // Null until the engine exists.
        CurrentTaskBar *const &taskBar;
    };

    // The requests and the model are made here (in this order); the widgets
    // are the form's and are set up later. host is the form, the parent.
    TaskLists(Ui::MainForm *ui, EntityCollection *tickets, EntityCollection *projects,
              Options *options, FormMemory *memory, Form form, State state, QWidget *host);

    TicketsAPI *api() const { return m_api; }
    TicketInfoAPI *infoApi() const { return m_infoApi; }
    TicketsModel *model() const { return m_model; }
    // Null until setUpView().
    TicketItemDelegate *delegate() const { return m_delegate; }
    // Null until setUpTicketCreator().
    TicketCreator *ticketCreator() const { return m_creator; }

    // The list view's model, row painter and scrolling.
    void setUpView();
    // The creator over the list's first row, registered with the hub.
    void setUpTicketCreator();
    // The creator follows the current project, shown where tasks may be
    // created in it.
    void updateTicketCreatorProject();
    // Row 0, the creator's place, takes the creator's size again.
    void followTicketCreatorSize();
    // The filters page, or the keyword search with its field focused; the
    // switch beside them shows what a click turns to.
    void updateFiltersPage();
    // The model's and the row painter's signals, and the hint bubble over
    // the list.
    void connectModel();
    // The list reply and its failure; the keyword field and its switch.
    void connectList();
    // The control bar's row lines up with the task cards beneath it.
    void connectControlBar();
    void connectSearch();

    bool isSearching() const { return m_mode == 1; }
    // Reads the list of the filters (or of the keyword search) shown.
    void updateTickets();
    // A typed number opens that task; anything else, or a quoted number, is
    // searched for in the tasks' names.
    void updateSearch();
    void findPageTickets(Filters &filters, Sortings &sortings);
    void keywordSearchToggled();
    void leaveKeywordMode();
    void updateCounts(int count);
    void showNoTicketFoundMessage(int ticketNumber);
    void showMessage(const QString &message);
    // After a reset or new rows: "No tickets found" for an empty list, else
    // no message; the row painter and the task bar forget the rows before.
    void showNoTicketsFoundMessage();
    // Repaints the rows of the task marked before and of the one marked now.
    void markCurrentTicket(int ticketId);
    // Marks the task of the current-task bar's task, if any.
    void markTaskBarTicket();
    // Forgets what the row painter keeps of the rows shown.
    void clearRowCaches();

    bool enterTicketByNumber(int ticketNumber);
    // A number typed in the current-task bar: the task is fetched and its
    // page found.
    void searchTicketByNumber(int ticketNumber);
    // Shows the filters that hold the task, then loads the list; its reply
    // opens the task or starts the search for its page.
    void findPagesByTicket(std::unique_ptr<Ticket> ticket);
    // The task opens once a list page holds it; a fresh search also forgets
    // a page that the finder named for an earlier one.
    void openAfterNextLoad(int ticketId, bool freshSearch);
    bool hasPendingTicket() const { return m_pendingTicketId != -1; }
    // The state filter that a look-up switched away from; -1 none.
    int filterToRestore() const { return m_filterToRestore; }
    void forgetFilterToRestore() { m_filterToRestore = -1; }

private:
    Filters listFilters() const;
    void onTicketsReply();
    void findPendingTicketPage();
    void onPageFinderReply(TicketsPageFinderAPI *finder);
    void onTicketLookedUp(TicketInfoAPI *lookup, bool followProject);

    Ui::MainForm *ui;
    QWidget *m_host;
    EntityCollection *m_tickets;
    EntityCollection *m_projects;
    Options *m_options;
    FormMemory *m_memory;
    Form m_form;
    State m_state;
    TicketsAPI *m_api;
    TicketInfoAPI *m_infoApi;
    TicketsModel *m_model;
    TicketItemDelegate *m_delegate = nullptr;
    TicketCreator *m_creator = nullptr;
    // 0 the filters page, 1 the keyword search page.
    int m_mode = 0;
    // A task to select and open after the next list load; -1 none.
    int m_pendingTicketId = -1;
    // The page finder named a page for the pending task: when that page does
    // not hold it either, the search ends instead of going round again.
    bool m_pendingPageFound = false;
    int m_filterToRestore = -1;
};
