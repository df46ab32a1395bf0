#include "tavopipewire.h"

#include "capture/pipewirescreendev.h"

#include <QtDebug>

#include <memory>

tavopipewire::tavopipewire(QObject *parent)
    : QObject(parent)
{
    qDebug() << "tavopipewire pluginload";
}

tavopipewire::~tavopipewire()
{
    qDebug() << "tavopipewire unload";
}

QObject *tavopipewire::video(int fps, std::function<bool()> isGnome,
                             std::function<bool()> keepPipewire, QObject *parent)
{
    return new PipewireScreenDev(fps, std::move(isGnome), std::move(keepPipewire), parent);
}

QPixmap tavopipewire::screenshot(std::function<bool()> isGnome, std::function<bool()> keepPipewire)
{
    // The device blocks in pixmap() until every screen has a picture or the
    // session has failed; its destructor ends the session.
    const auto device
        = std::make_unique<PipewireScreenDev>(std::move(isGnome), std::move(keepPipewire));
    return device->pixmap();
}

bool tavopipewire::grabPixmap(QObject *device, QPixmap &pixmap, const QRect &rect)
{
    auto *capture = qobject_cast<PipewireScreenDev *>(device);
    return capture && capture->grabPixmap(pixmap, rect);
}

void tavopipewire::destroyPipewire(QObject *device)
{
    delete qobject_cast<PipewireScreenDev *>(device);
}
