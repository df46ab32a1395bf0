#pragma once

#include "api/putapi.h"

#include <QList>

// Changes which users are excluded from a task's watchers
// ("issues/watchers"); the reply tells the excluded users.
class TicketWatchersAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketWatchersAPI(QObject *parent = nullptr);

    void setParams(int id, const QList<int> &excludeAdd, const QList<int> &excludeDel);

    QList<int> watchersExclude() const { return m_watchersExclude; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_id = -1;
    QList<int> m_excludeAdd;
    QList<int> m_excludeDel;
    QList<int> m_watchersExclude;
};
