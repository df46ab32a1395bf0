#pragma once

#include "entities/requests/ticketfieldapi.h"

class Ticket;

// Changes a task's priority weight ("issues/priority"). The reply refills
// the shared task of the hub and the request's own ticket.
class TicketChangePriorityAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketChangePriorityAPI(QObject *parent = nullptr);

    void setParams(int id, int priorityWeight);

    // The weight sent until a reply; then the task's priority index (its
    // weight minus 21), or -1 when the reply is no JSON.
    int priorityWeight() const { return m_priority; }
    Ticket *ticket() const { return m_ticket; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    int m_priority = -1;
    Ticket *m_ticket;
};
