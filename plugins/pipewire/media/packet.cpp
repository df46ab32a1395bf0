#include "media/packet.h"

#include <QDebug>

class PacketPrivate
{
public:
    Caps caps;
    QByteArray buffer;
    PacketMetadata meta;
};

Packet::Packet(QObject *parent)
    : QObject(parent)
    , d(new PacketPrivate)
{ }

Packet::Packet(const Caps &caps)
    : Packet()
{
    d->caps = caps;
}

Packet::Packet(const Packet &other)
    : Packet()
{
    *d = *other.d;
}

Packet::~Packet()
{
    delete d;
}

Packet &Packet::operator=(const Packet &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

Packet::operator bool() const
{
    return bool(d->caps) && !d->buffer.isEmpty();
}

Caps Packet::caps() const
{
    return d->caps;
}

Caps &Packet::caps()
{
    return d->caps;
}

QByteArray Packet::buffer() const
{
    return d->buffer;
}

QByteArray &Packet::buffer()
{
    return d->buffer;
}

qint64 Packet::id() const
{
    return d->meta.id;
}

qint64 &Packet::id()
{
    return d->meta.id;
}

qint64 Packet::pts() const
{
    return d->meta.pts;
}

qint64 &Packet::pts()
{
    return d->meta.pts;
}

FracFps Packet::timeBase() const
{
    return d->meta.timeBase;
}

FracFps &Packet::timeBase()
{
    return d->meta.timeBase;
}

int Packet::index() const
{
    return d->meta.index;
}

int &Packet::index()
{
    return d->meta.index;
}

const PacketMetadata &Packet::metadata() const
{
    return d->meta;
}

PacketMetadata &Packet::metadata()
{
    return d->meta;
}

void Packet::copyMetadata(const Packet &other)
{
    d->meta = other.d->meta;
}

void Packet::setCaps(const Caps &caps)
{
    if (d->caps == caps)
        return;
    d->caps = caps;
    emit capsChanged(d->caps);
}

void Packet::setBuffer(const QByteArray &buffer)
{
    if (d->buffer == buffer)
        return;
    d->buffer = buffer;
    emit bufferChanged(d->buffer);
}

void Packet::setId(qlonglong id)
{
    if (d->meta.id == id)
        return;
    d->meta.id = id;
    emit idChanged(id);
}

void Packet::setPts(qlonglong pts)
{
    if (d->meta.pts == pts)
        return;
    d->meta.pts = pts;
    emit ptsChanged(pts);
}

void Packet::setTimeBase(const FracFps &timeBase)
{
    if (d->meta.timeBase == timeBase)
        return;
    d->meta.timeBase = timeBase;
    emit timeBaseChanged(d->meta.timeBase);
}

void Packet::setIndex(int index)
{
    if (d->meta.index == index)
        return;
    d->meta.index = index;
    emit indexChanged(index);
}

void Packet::resetCaps()
{
    setCaps(Caps());
}

void Packet::resetBuffer()
{
    setBuffer({});
}

void Packet::resetId()
{
    setId(-1);
}

void Packet::resetPts()
{
    setPts(0);
}

void Packet::resetTimeBase()
{
    setTimeBase(FracFps(0, 0));
}

void Packet::resetIndex()
{
    setIndex(-1);
}

QDebug operator<<(QDebug debug, const Packet &packet)
{
    debug.nospace() << "Packet(caps=" << packet.caps();
    writePacketTail(debug, packet.buffer().size(), packet.metadata());
    return debug.space();
}
