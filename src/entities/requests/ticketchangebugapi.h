#pragma once

#include "entities/requests/ticketfieldapi.h"

// Marks a task as a bug or not ("issues/<id>"). The reply refills the
// shared task of the hub.
class TicketChangeBugAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketChangeBugAPI(QObject *parent = nullptr);

    void setParams(int id, bool bug);

    // 0 or 1: the value sent until a reply; then the shared task's flag, or
    // the opposite of the value sent when the reply is no JSON or the task is
    // not in the hub's collection.
    int isBug() const { return m_isBug; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    int m_isBug = 0;
};
