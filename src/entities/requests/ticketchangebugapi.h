#pragma once

#include "api/putapi.h"

// Marks a task as a bug or not ("issues/<id>"). The reply refills the
// shared task of the hub.
class TicketChangeBugAPI : public PutAPI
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
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    QString m_idText;
    int m_isBug = 0;
};
