#pragma once

#include "api/putapi.h"

// Sets or resets the due date of a task ("issues/due-on"); the reply tells
// the due date the service keeps.
class TicketDueOnAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketDueOnAPI(QObject *parent = nullptr);

    // An empty date resets the due date.
    void setParams(int id, const QString &dtaDueOn);

    QString dtaDueOn() const { return m_dtaDueOn; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_id = -1;
    QString m_dtaDueOn;
};
