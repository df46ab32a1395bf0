#pragma once

#include "api/postapi.h"
#include "tracking/activityminute.h"

// POST "<api>/timers-activity-input/create?id_timer=<id>": one minute of
// keyboard and mouse activity of a timer.
class ActivityInputAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit ActivityInputAPI(QObject *parent = nullptr);

    void setParams(int timerId, const ActivityMinute &minute);

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &) override { }
    QByteArray body() override;

private:
    int m_timerId = -1;
    ActivityMinute m_minute;
};
