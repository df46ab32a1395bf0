#pragma once

#include "entities/requests/ticketfieldapi.h"

// Blocks or frees the due date of a task ("issues/change-block-due-on").
class TicketChangeBlockAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketChangeBlockAPI(QObject *parent = nullptr);

    void setParams(int id, bool isBlockDueOn);

    bool isBlockDueOn() const { return m_isBlockDueOn; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    bool m_isBlockDueOn = false;
};
