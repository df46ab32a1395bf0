#pragma once

#include "entities/requests/ticketfieldapi.h"

class Ticket;

// Stars or unstars a task ("issues/starred"). The reply refills the shared
// task of the hub and the request's own ticket.
class TicketChangeStaredAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketChangeStaredAPI(QObject *parent = nullptr);

    void setParams(int id, bool starred);

    // The value sent until a reply; then the shared task's star, or the
    // opposite of the value sent when the reply is no JSON or the task is not
    // in the hub's collection.
    bool isStarred() const { return m_isStarred; }
    Ticket *ticket() const { return m_ticket; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    bool m_isStarred = false;
    Ticket *m_ticket;
};
