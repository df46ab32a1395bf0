#pragma once

#include "tavopipewireinterface.h"

#include <QObject>

// The root object of the plug-in: makes capture devices for tavo. It keeps
// no state of its own; devices and the plug-in's process-wide state hold it.
class tavopipewire : public QObject, public TavoPipewireInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TavoPipewireInterface_iid FILE "tavopipewire.json")
    Q_INTERFACES(TavoPipewireInterface)

public:
    explicit tavopipewire(QObject *parent = nullptr);
    ~tavopipewire() override;

    QObject *video(int fps, std::function<bool()> isGnome, std::function<bool()> keepPipewire,
                   QObject *parent) override;
    QPixmap screenshot(std::function<bool()> isGnome, std::function<bool()> keepPipewire) override;
    bool grabPixmap(QObject *device, QPixmap &pixmap, const QRect &rect) override;
    void destroyPipewire(QObject *device) override;
};
