#pragma once

#include "api/putapi.h"

class Ticket;

// Changes a task's status ("issues/status"); the reply fills the request's
// own ticket and the status it reports.
class TicketStatusAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketStatusAPI(QObject *parent = nullptr);

    void setParams(int id, const QString &status);

    QString status() const { return m_status; }
    Ticket *ticket() const { return m_ticket; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_id = -1;
    QString m_status;
    Ticket *m_ticket;
};
