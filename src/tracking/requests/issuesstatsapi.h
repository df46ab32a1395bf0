#pragma once

#include "tracking/requests/timerslistapi.h"

// The tracked seconds of one task: GET "timers/issues-stats" with the
// filters (note hash, and optionally start date and bug flag) and no sort;
// the first timer of the reply carries the total.
class IssuesStatsAPI : public TimersListAPI
{
    Q_OBJECT

public:
    explicit IssuesStatsAPI(EntityCollection *timers, QObject *parent = nullptr);

    void setParams(const QMap<QString, QString> &filters);

protected:
    QNetworkRequest request() override;
};
