#pragma once

#include "api/getapi.h"

class Ticket;

// Fetches one task by its number ("issues/view"); the reply fills the
// request's own ticket.
class TicketInfoAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit TicketInfoAPI(QObject *parent = nullptr);

    // Also clears the owned ticket.
    void setParams(int number);

    int number() const { return m_number; }
    Ticket *ticket() const { return m_ticket; }
    int idProject() const;
    int idTicket() const;

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    int m_number = -1;
    Ticket *m_ticket;
};
