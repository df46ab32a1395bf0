#pragma once

#include "api/putapi.h"

#include <QJsonValue>
#include <QString>

// The PUT that changes one field of a task. With a path the address is
// "issues/<path>?id=<id>" and the body {"<field>": value}; without one the
// address is "issues/<id>" and the body {"id": "<id>", "<field>": value}.
class TicketFieldAPI : public PutAPI
{
    Q_OBJECT

protected:
    TicketFieldAPI(const QString &path, const QString &field, QObject *parent);

    void setTicketId(int id) { m_id = id; }
    int ticketId() const { return m_id; }
    // The id as the address and the body write it.
    QString ticketIdText() const { return QString::number(m_id); }
    // The value sent for the field.
    virtual QJsonValue fieldValue() const = 0;

    QNetworkRequest request() override;
    QByteArray body() override;

private:
    QString m_path;
    QString m_field;
    int m_id = -1;
};
