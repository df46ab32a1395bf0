#pragma once

#include "entities/requests/ticketfieldapi.h"

// Sets or resets the due date of a task ("issues/due-on"); the reply tells
// the due date the service keeps.
class TicketDueOnAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketDueOnAPI(QObject *parent = nullptr);

    // An empty date resets the due date.
    void setParams(int id, const QString &dtaDueOn);

    QString dtaDueOn() const { return m_dtaDueOn; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    QString m_dtaDueOn;
};
