#pragma once

#include "tasks/requests/issueslistapi.h"

class EntityCollection;

// Loads one page of the task list into a task collection: every reply
// replaces its contents, so the collection always holds exactly one page.
class TicketsAPI : public IssuesListAPI
{
    Q_OBJECT

public:
    // tickets: filled by every reply; not owned.
    explicit TicketsAPI(EntityCollection *tickets, QObject *parent = nullptr);

protected:
    // A body that is not JSON leaves the collection as it was.
    void parse(const QByteArray &body) override;

private:
    EntityCollection *m_tickets;
};
