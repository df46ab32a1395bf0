#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>

class FakeBusHandler;

// A fake D-Bus service for tests: its own bus connection, serving every
// object at or below one root path, on a thread of its own, so that the code
// under test may call it blockingly from the test's thread. Messages to the
// service go to handleMessage().
class FakeBusService : public QObject
{
    Q_OBJECT

public:
    ~FakeBusService() override;

    // Connects, serves the root path and owns the service name.
    bool start();
    // Gives the name up and disconnects: the service leaves the bus.
    void stop();
    bool isRunning() const { return m_running; }

    QString serviceName() const { return m_service; }
    // The bus name of the service's connection.
    QString uniqueName() const;

protected:
    FakeBusService(const QString &service, const QString &rootPath);

    // Called for each method call to the root path or below; true when the
    // message was answered.
    virtual bool handleMessage(const QDBusMessage &message) = 0;

    void send(const QDBusMessage &message) const;
    // Runs action on the service's thread after delayMs.
    void later(int delayMs, std::function<void()> action);

private:
    friend class FakeBusHandler;

    const QString m_service;
    const QString m_rootPath;
    QThread m_thread;
    QObject *m_context = nullptr;
    FakeBusHandler *m_handler = nullptr;
    QString m_connectionName;
    bool m_running = false;
};
