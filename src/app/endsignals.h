#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that ask a process to end (SIGTERM from a logout or a service
// manager, SIGINT from a terminal, SIGHUP when its terminal goes), reported
// on the thread that made the object, so that the program can end the way
// its own quit does: the timer stopped and stored, a recording finished.
// The first one is reported; later ones are only logged, an end being under
// way. While the object lives the process keeps these signals to itself;
// what it starts gets the default handling (exec resets it). Without a pipe
// (logged) the signals end the process at once, as without this object.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

signals:
    void endRequested(int signal);

private:
    void readSignals();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    bool m_reported = false;
};
