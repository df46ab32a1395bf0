#include "media/packet.h"

#include <QDebug>

class PacketPrivate
{
public:
    Caps caps;
    QByteArray buffer;
    qint64 pts = 0;
    FracFps timeBase;
    qint64 id = -1;
    int index = -1;

    void copyFrom(const PacketPrivate &other)
    {
        caps = other.caps;
        buffer = other.buffer;
        pts = other.pts;
        timeBase = other.timeBase;
        id = other.id;
        index = other.index;
    }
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
    d->copyFrom(*other.d);
}

Packet::~Packet()
{
    delete d;
}

Packet &Packet::operator=(const Packet &other)
{
    if (this != &other)
        d->copyFrom(*other.d);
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
    return d->id;
}

qint64 &Packet::id()
{
    return d->id;
}

qint64 Packet::pts() const
{
    return d->pts;
}

qint64 &Packet::pts()
{
    return d->pts;
}

FracFps Packet::timeBase() const
{
    return d->timeBase;
}

FracFps &Packet::timeBase()
{
    return d->timeBase;
}

int Packet::index() const
{
    return d->index;
}

int &Packet::index()
{
    return d->index;
}

void Packet::copyMetadata(const Packet &other)
{
    d->pts = other.d->pts;
    d->timeBase = other.d->timeBase;
    d->id = other.d->id;
    d->index = other.d->index;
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
    if (d->id == id)
        return;
    d->id = id;
    emit idChanged(id);
}

void Packet::setPts(qlonglong pts)
{
    if (d->pts == pts)
        return;
    d->pts = pts;
    emit ptsChanged(pts);
}

void Packet::setTimeBase(const FracFps &timeBase)
{
    if (d->timeBase == timeBase)
        return;
    d->timeBase = timeBase;
    emit timeBaseChanged(d->timeBase);
}

void Packet::setIndex(int index)
{
    if (d->index == index)
        return;
    d->index = index;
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
    const double timeBase = packet.timeBase().value();
    debug.nospace() << "Packet(caps=" << packet.caps();
    debug << ",bufferSize=" << packet.buffer().size() << ",id=" << packet.id()
          << ",pts=" << packet.pts() << "(" << double(packet.pts()) * timeBase << ")"
          << ",timeBase=" << timeBase << ",index=" << packet.index() << ")";
    return debug.space();
}
