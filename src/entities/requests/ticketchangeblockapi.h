#pragma once

#include "api/putapi.h"

// Blocks or frees the due date of a task ("issues/change-block-due-on").
class TicketChangeBlockAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketChangeBlockAPI(QObject *parent = nullptr);

    void setParams(int id, bool isBlockDueOn);

    bool isBlockDueOn() const { return m_isBlockDueOn; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_id = -1;
    bool m_isBlockDueOn = false;
};
