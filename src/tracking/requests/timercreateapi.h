#pragma once

#include "api/postapi.h"

#include <QDateTime>
#include <QString>

class Timer;

// POST "<api>/timers": starts a timer on the service. The reply's "timer"
// object fills timer(); a reply that is not JSON leaves it cleared.
class TimerCreateAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit TimerCreateAPI(QObject *parent = nullptr);

    void setParams(const QDateTime &start, const QDateTime &end, int idIssue, int idProject,
                   const QString &note, bool isBug);
    Timer *timer() const { return m_timer; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;
    // Only the keys that carry something: no end for a running timer, no
    // ids of -1, no empty note, "is_bug" only when set.
    QByteArray body() override;

private:
    Timer *m_timer = nullptr;
    QDateTime m_start;
    QDateTime m_end;
    int m_idIssue = -1;
    int m_idProject = -1;
    QString m_note;
    bool m_isBug = false;
};
