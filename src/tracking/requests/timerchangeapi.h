#pragma once

#include "api/putapi.h"

#include <QJsonObject>
#include <QString>

class Timer;

// PUT "<api>/timers/<id>": changes the note or the bug flag of a timer. The
// reply's "timer" object fills timer().
class TimerChangeAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TimerChangeAPI(QObject *parent = nullptr);

    // Each replaces the whole body by its one key.
    void setNote(const QString &note, int timerId);
    void setBug(bool isBug, int timerId);
    Timer *timer() const { return m_timer; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;
    QByteArray body() override;

private:
    QJsonObject m_body;
    int m_timerId = -1;
    Timer *m_timer = nullptr;
};
