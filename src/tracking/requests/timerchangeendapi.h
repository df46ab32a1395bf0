#pragma once

#include "api/putapi.h"

#include <QDateTime>

class Timer;

// PUT "<api>/timers/change-dta-end?id=<id>": ends a timer. The whole reply
// object fills timer().
class TimerChangeEndAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TimerChangeEndAPI(QObject *parent = nullptr);

    void setParams(const QDateTime &end, int timerId);
    Timer *timer() const { return m_timer; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;
    QByteArray body() override;

private:
    QDateTime m_end;
    int m_timerId = -1;
    Timer *m_timer = nullptr;
};
