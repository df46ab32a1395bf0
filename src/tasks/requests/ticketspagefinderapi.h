#pragma once

#include "tasks/requests/issueslistapi.h"

// Finds on which page of the task list (20 tasks a page) a task stands, by
// reading the same filtered and sorted list 1000 tasks at a time and counting
// the tasks before it. One object serves one search: the caller asks the next
// page (sendNextPage) while the task is not found and hasNextPage() is true.
// A short or empty page, a reply that is not JSON or a failed request ends
// the list, so the search always comes to an end.
class TicketsPageFinderAPI : public IssuesListAPI
{
    Q_OBJECT

public:
    explicit TicketsPageFinderAPI(QObject *parent = nullptr);

    void setParams(const Filters &filters, const Sortings &sortings, int ticketId);

    // Once found, the zero-based page of 20 tasks that holds the task; before
    // that the number of tasks counted so far.
    int foundPage() const { return m_position; }
    bool isFound() const { return m_found; }

protected:
    void parse(const QByteArray &body) override;

private:
    int m_position = 0;
    int m_ticketId = -1;
    bool m_found = false;
    int m_lastPage = 0;
};
