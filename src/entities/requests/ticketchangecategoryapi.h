#pragma once

#include "entities/requests/ticketfieldapi.h"

// Puts a task into a category ("issues/<id>"). The reply refills the shared
// task of the hub; until it has, the change is in progress.
class TicketChangeCategoryAPI : public TicketFieldAPI
{
    Q_OBJECT

public:
    explicit TicketChangeCategoryAPI(QObject *parent = nullptr);

    // A category id of -1 takes the task out of its category.
    void setParams(int id, int idCategory);

    // As TicketChangeNameAPI::isInProgress.
    bool isInProgress() const { return m_inProgress; }

protected:
    QJsonValue fieldValue() const override;
    void parse(const QByteArray &body) override;

private:
    bool m_inProgress = false;
    int m_idCategory = -1;
};
