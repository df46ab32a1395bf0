#pragma once

#include "api/putapi.h"

// Puts a task into a category ("issues/<id>"). The reply refills the shared
// task of the hub; until it has, the change is in progress.
class TicketChangeCategoryAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketChangeCategoryAPI(QObject *parent = nullptr);

    // A category id of -1 takes the task out of its category.
    void setParams(int id, int idCategory);

    // As TicketChangeNameAPI::isInProgress.
    bool isInProgress() const { return m_inProgress; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    QString m_idText;
    bool m_inProgress = false;
    int m_idCategory = -1;
};
