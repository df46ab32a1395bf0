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
{
    const WaylandSession asked = answerable(session);
    if (TavoPipewireInterface *plugin = pluginInterface())
        m_device = plugin->video(fps, asked.isGnome, asked.keepPipewire, parent);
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

QPixmap WaylandCapture::screenshot(const WaylandSession &session)
{
    TavoPipewireInterface *plugin = pluginInterface();
    if (!plugin)
        return QPixmap();
    const WaylandSession asked = answerable(session);
    return plugin->screenshot(asked.isGnome, asked.keepPipewire);
}
