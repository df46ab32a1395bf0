#pragma once

#include <QString>

#include <functional>

class ComboBox;
class EntityCollection;
class TaskManager;

// The signed-in account's part of the local cache: the session's company
// and time zone, the signed-in user, the companies, each company's projects,
// the task lists under their filters, the filter choices and the task
// registry. What the form shows (company, project, keyword search) is read
// through the hook at each call, so every store and restore follows it.
class SessionCache
{
public:
    struct Shown
    {
        int companyId = -1;
        int projectId = -2;
        bool searching = false;
    };

    SessionCache(EntityCollection *companies, EntityCollection *projects, EntityCollection *tickets,
                 TaskManager *taskManager, ComboBox *stateFilter, ComboBox *assigneeFilter,
                 std::function<Shown()> shown);

    // The session's company uid and time zone, then the user.
    void restoreSession();
    void restoreCurrentUser();
    void storeSession();
    void storeCurrentUser();
    void storeCompanies();
    void restoreCompanies();
    // Nothing without a company shown; true when a list was restored.
    void storeProjects();
    bool restoreProjects();
    // Nothing without a company or during the keyword search; true when a
    // list was restored.
    void storeTickets();
    bool restoreTickets();
    void storeFilterIndexes();
    void restoreFilterIndexes();
    void storeTaskRegistry();
    void restoreTaskRegistry();
    // "company|project|state filter|assignee filter".
    QString ticketsCacheKey() const;

private:
    EntityCollection *m_companies;
    EntityCollection *m_projects;
    EntityCollection *m_tickets;
    TaskManager *m_taskManager;
    ComboBox *m_stateFilter;
    ComboBox *m_assigneeFilter;
    std::function<Shown()> m_shown;
};
