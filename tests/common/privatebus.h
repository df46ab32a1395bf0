#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

// A D-Bus session bus of the test's own, with no service files, so that no
// real service is activated behind a fake's back and tests running side by
// side never compete for a name. start() points DBUS_SESSION_BUS_ADDRESS at
// it. Start it before the application object: a platform plug-in may open
// the session bus early.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool start();
    // Starts the bus and leaves this process's environment alone: for a
    // program the test starts with address() in its environment.
    bool launch();
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    QString m_address;
};
