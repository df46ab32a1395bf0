#pragma once

#include "entities/requests/ticketfieldapi.h"

class Ticket;

// Changes a task's status ("issues/status"); the reply fills the request's
// own ticket and the status it reports.
class TicketStatusAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketStatusAPI(QObject *parent = nullptr);

    void setParams(int id, const QString &status);

    QString status() const { return m_status; }
    Ticket *ticket() const { return m_ticket; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    QString m_status;
    Ticket *m_ticket;
};
