#include "waylandcapture.h"

#include "core/globals.h"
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

bool WaylandCapture::useGnomePredicate()
{
    return Globals::instance().isGnome();
}

bool WaylandCapture::keepPipewirePredicate()
{
    return Globals::instance().isTracking();
}

WaylandCapture::WaylandCapture(int fps, QObject *parent)
    : QObject(parent)
{
    if (TavoPipewireInterface *plugin = pluginInterface())
        m_device = plugin->video(fps, &WaylandCapture::useGnomePredicate,
                                 &WaylandCapture::keepPipewirePredicate, parent);
    if (!m_device)
        deleteLater();
}

WaylandCapture::~WaylandCapture()
{
    if (m_device) {
        if (TavoPipewireInterface *plugin = pluginInterface())
            plugin->destroyPipewire(m_device);
    }
}

void WaylandCapture::grabPixmap(QPixmap &pixmap, const QRect &rect)
{
    TavoPipewireInterface *plugin = m_device ? pluginInterface() : nullptr;
    if (plugin && plugin->grabPixmap(m_device, pixmap, rect))
        return;
    // Called on the recorders' threads: the deletion runs on the binding's own.
    QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
}

QPixmap WaylandCapture::screenshot()
{
    TavoPipewireInterface *plugin = pluginInterface();
    if (!plugin)
        return QPixmap();
    return plugin->screenshot(&WaylandCapture::useGnomePredicate,
                              &WaylandCapture::keepPipewirePredicate);
}
