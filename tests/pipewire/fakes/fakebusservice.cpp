#include "fakebusservice.h"

#include <QDBusVirtualObject>
#include <QTimer>

#include <atomic>

class FakeBusHandler : public QDBusVirtualObject
{
public:
    explicit FakeBusHandler(FakeBusService *service)
        : m_service(service)
    { }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        return m_service->handleMessage(message);
    }

private:
    FakeBusService *m_service;
};

namespace {
std::atomic<int> connectionCounter {0};
}

FakeBusService::FakeBusService(const QString &service, const QString &rootPath)
    : m_service(service)
    , m_rootPath(rootPath)
    , m_context(new QObject)
{
    m_thread.setObjectName(service);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

FakeBusService::~FakeBusService()
{
    stop();
    QMetaObject::invokeMethod(m_context, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

bool FakeBusService::start()
{
    if (m_running)
        return true;
    m_connectionName = QStringLiteral("fake-%1-%2").arg(m_service).arg(++connectionCounter);
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            QDBusConnection bus
                = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
            m_handler = new FakeBusHandler(this);
            m_running = bus.isConnected()
                && bus.registerVirtualObject(m_rootPath, m_handler, QDBusConnection::SubPath)
                && bus.registerService(m_service);
        },
        Qt::BlockingQueuedConnection);
    return m_running;
}

void FakeBusService::stop()
{
    if (!m_handler)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            QDBusConnection bus(m_connectionName);
            bus.unregisterService(m_service);
            bus.unregisterObject(m_rootPath, QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(m_connectionName);
            delete m_handler;
            m_handler = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_running = false;
}

QString FakeBusService::uniqueName() const
{
    return QDBusConnection(m_connectionName).baseService();
}

void FakeBusService::send(const QDBusMessage &message) const
{
    QDBusConnection(m_connectionName).send(message);
}

void FakeBusService::later(int delayMs, std::function<void()> action)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, delayMs, action = std::move(action)] {
            QTimer::singleShot(delayMs, m_context, action);
        },
        Qt::QueuedConnection);
}
