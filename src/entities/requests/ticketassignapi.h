#pragma once

#include "entities/requests/ticketfieldapi.h"

// Assigns a task to a user ("issues/assign"); the reply tells the assignee.
class TicketAssignAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketAssignAPI(QObject *parent = nullptr);

    void setParams(int id, int idAssignedUser);

    int idAssignedUser() const { return m_idAssignedUser; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    int m_idAssignedUser = 0;
};
