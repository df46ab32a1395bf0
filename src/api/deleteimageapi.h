#pragma once

#include "api/deletewithbodyapi.h"

#include <QStringList>

// Deletes screenshots or videos of the user on the service
// ("draw-screens/delete").
class DeleteImageAPI : public DeleteWithBodyAPI
{
    Q_OBJECT

public:
    explicit DeleteImageAPI(QObject *parent = nullptr);

    // DrawImg ids; they go out as JSON strings.
    void setIds(const QStringList &ids) { m_ids = ids; }
    // The setter enqueueApiRequest calls: setIds.
    void setParams(const QStringList &ids) { setIds(ids); }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &) override { }

private:
    QStringList m_ids;
};
