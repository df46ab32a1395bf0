#pragma once

#include "api/putapi.h"

// Assigns a task to a user ("issues/assign"); the reply tells the assignee.
class TicketAssignAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketAssignAPI(QObject *parent = nullptr);

    void setParams(int id, int idAssignedUser);

    int idAssignedUser() const { return m_idAssignedUser; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_id = -1;
    int m_idAssignedUser = 0;
};
