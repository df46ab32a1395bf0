#include "singleinstance.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The uid of the process at the other end of a local socket, or -1.
qint64 peerUid(const QLocalSocket *socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length)
        != 0)
        return -1;
    return credentials.uid;
}

// A message: the sender's process id, then the bytes.
constexpr int kMaxMessage = 64 * 1024;

} // namespace

SingleInstance::SingleInstance(const QString &key, const QString &folder, QObject *parent)
    : QObject(parent)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString base = QStringLiteral("%1/%2-%3").arg(dir, key).arg(getuid());
    m_socketPath = base + QStringLiteral(".sock");
    m_lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        listen();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::listen()
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket file left there belongs to a process that
    // has gone.
    QLocalServer::removeServer(m_socketPath);
    if (!server->listen(m_socketPath)) {
        qWarning() << "SingleInstance: cannot listen on" << m_socketPath << server->errorString();
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server = server;
    return true;
}

bool SingleInstance::becomePrimary(int timeoutMs)
{
    if (m_server)
        return true;
    if (!m_lock->isLocked() && !m_lock->tryLock(timeoutMs))
        return false;
    return listen();
}

void SingleInstance::takeOverWhenFree(int intervalMs)
{
    if (m_server || m_takeOver)
        return;
    m_takeOver = new QTimer(this);
    connect(m_takeOver, &QTimer::timeout, this, [this] {
        if (!becomePrimary(0))
            return;
        qInfo() << "SingleInstance: this instance is the primary now";
        m_takeOver->deleteLater();
        m_takeOver = nullptr;
    });
    m_takeOver->start(intervalMs);
}

bool SingleInstance::sendMessage(const QByteArray &message, int timeoutMs)
{
    if (isPrimary() || message.size() > kMaxMessage)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray frame;
    {
        QDataStream stream(&frame, QIODevice::WriteOnly);
        stream << quint32(QCoreApplication::applicationPid()) << message;
    }
    socket.write(frame);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return written;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (peerUid(socket) != qint64(getuid())) {
            qWarning() << "SingleInstance: refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        emit instanceStarted();
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kMaxMessage + 16) {
        socket->abort();
        return;
    }
    QDataStream stream(socket);
    stream.startTransaction();
    quint32 id = 0;
    QByteArray message;
    stream >> id >> message;
    if (!stream.commitTransaction())
        return; // wait for the rest
    emit receivedMessage(id, message);
}
