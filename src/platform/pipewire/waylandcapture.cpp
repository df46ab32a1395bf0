#include "waylandcapture.h"

#include "tavopipewireinterface.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>

namespace {

struct PluginState
{
    QMutex mutex;
    TavoPipewireInterface *interface = nullptr;
    QString path;
};

PluginState &pluginState()
{
    static PluginState state;
    return state;
}

} // namespace

void WaylandCapture::setPluginPath(const QString &path)
{
    QMutexLocker lock(&pluginState().mutex);
    pluginState().path = path;
}

QString WaylandCapture::pluginPath()
{
    QMutexLocker lock(&pluginState().mutex);
    if (!pluginState().path.isEmpty())
        return pluginState().path;
    // An absolute path: the plug-in is never looked up in other folders.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lib/tavopipewire");
}

TavoPipewireInterface *WaylandCapture::pluginInterface()
{
    const QString path = pluginPath();
    PluginState &state = pluginState();
    QMutexLocker lock(&state.mutex);
    if (!state.interface) {
        // The loader goes; the plug-in stays loaded for the rest of the process.
        QPluginLoader loader(path);
        state.interface = qobject_cast<TavoPipewireInterface *>(loader.instance());
    }
    return state.interface;
}

WaylandSession WaylandCapture::answerable(const WaylandSession &session)
{
    const auto no = [] {
        return false;
    };
    return {session.isGnome ? session.isGnome : no,
            session.keepPipewire ? session.keepPipewire : no};
}

WaylandCapture::WaylandCapture(int fps, const WaylandSession &session, QObject *parent)
    : QObject(parent)
    , m_grabber(std::make_shared<Grabber>())
{
    const WaylandSession asked = answerable(session);
    QObject *device = nullptr;
    if (TavoPipewireInterface *plugin = pluginInterface())
        device = plugin->video(fps, asked.isGnome, asked.keepPipewire, parent);
    m_grabber->m_device = device;
    m_grabber->m_binding = this;
    if (!device)
        deleteLater();
}

WaylandCapture::~WaylandCapture()
{
    QObject *device = nullptr;
    {
        // Waits for a grab that runs now; later ones see the device gone.
        QMutexLocker lock(&m_grabber->m_mutex);
        device = m_grabber->m_device;
        m_grabber->m_device = nullptr;
        m_grabber->m_binding = nullptr;
    }
    if (device) {
        if (TavoPipewireInterface *plugin = pluginInterface())
            plugin->destroyPipewire(device);
    }
}

bool WaylandCapture::hasDevice() const
{
    QMutexLocker lock(&m_grabber->m_mutex);
    return m_grabber->m_device != nullptr;
}

void WaylandCapture::grabPixmap(QPixmap &pixmap, const QRect &rect)
{
    m_grabber->grabPixmap(pixmap, rect);
}

bool WaylandCapture::Grabber::grabPixmap(QPixmap &pixmap, const QRect &rect)
{
    QMutexLocker lock(&m_mutex);
    if (!m_binding || m_failed)
        return false;
    TavoPipewireInterface *plugin = m_device ? pluginInterface() : nullptr;
    if (plugin && plugin->grabPixmap(m_device, pixmap, rect))
        return true;
    // Called on the recorders' threads: the deletion runs on the binding's
    // own, and cannot start before the lock is released.
    m_failed = true;
    QMetaObject::invokeMethod(m_binding, &QObject::deleteLater, Qt::QueuedConnection);
    return false;
}

QPixmap WaylandCapture::screenshot(const WaylandSession &session)
{
    TavoPipewireInterface *plugin = pluginInterface();
    if (!plugin)
        return QPixmap();
    const WaylandSession asked = answerable(session);
    return plugin->screenshot(asked.isGnome, asked.keepPipewire);
}
