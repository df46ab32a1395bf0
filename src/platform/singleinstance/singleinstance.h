#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

// One primary instance per user. The first process that takes the lock file
// in the user's runtime folder becomes the primary and listens on a local
// socket that only the same user can reach; later processes are secondaries
// that may send it a message.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // key names the group of processes (e.g. the application name); folder is
    // where the lock file and socket live (the user's runtime folder when empty).
    explicit SingleInstance(const QString &key, const QString &folder = QString(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    bool isPrimary() const { return m_server != nullptr; }
    bool isSecondary() const { return !isPrimary(); }

    // Makes this process the primary even though another one was registered
    // (it is going away, as after a restart): waits up to timeoutMs for its
    // lock. Returns whether this process is the primary now.
    bool becomePrimary(int timeoutMs);
    // For a process that runs without the lock: tries to take it every
    // intervalMs until it becomes the primary (the one holding it has gone).
    void takeOverWhenFree(int intervalMs);

    // Sends message to the primary; returns whether it was written within
    // timeoutMs.
    bool sendMessage(const QByteArray &message, int timeoutMs);

    QString socketPath() const { return m_socketPath; }

signals:
    void instanceStarted();
    void receivedMessage(quint32 instanceId, const QByteArray &message);

private:
    bool listen();
    void onNewConnection();
    void readMessage(QLocalSocket *socket);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QTimer *m_takeOver = nullptr;
};
