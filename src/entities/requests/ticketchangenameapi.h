#pragma once

#include "entities/requests/ticketfieldapi.h"

// Renames a task ("issues/<id>"). The reply refills the shared task of the
// hub; until it has, the change is in progress.
class TicketChangeNameAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketChangeNameAPI(QObject *parent = nullptr);

    void setParams(int id, const QString &name);

    // From setParams until a reply has refilled the shared task; a failed
    // call, a reply that is no JSON or a task outside the hub's collection
    // leave it in progress.
    bool isInProgress() const { return m_inProgress; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    QString m_name;
    bool m_inProgress = false;
};
