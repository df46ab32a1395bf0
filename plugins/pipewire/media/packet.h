#pragma once

#include "media/caps.h"
#include "media/fracfps.h"
#include "media/packetmetadata.h"

#include <QByteArray>
#include <QObject>

class QDebug;
class PacketPrivate;

// A block of media bytes with the caps that describe it and the timing of
// the stream it belongs to. Copies share the bytes until one side changes them.
class Packet : public QObject
{
    Q_OBJECT

public:
    explicit Packet(QObject *parent = nullptr);
    explicit Packet(const Caps &caps);
    Packet(const Packet &other);
    ~Packet() override;

    Packet &operator=(const Packet &other);
    explicit operator bool() const;

    Caps caps() const;
    Caps &caps();
    QByteArray buffer() const;
    QByteArray &buffer();
    qint64 id() const;
    qint64 &id();
    qint64 pts() const;
    qint64 &pts();
    FracFps timeBase() const;
    FracFps &timeBase();
    int index() const;
    int &index();
    const PacketMetadata &metadata() const;
    PacketMetadata &metadata();

    void copyMetadata(const Packet &other);

signals:
    void capsChanged(const Caps &caps);
    void bufferChanged(const QByteArray &buffer);
    void idChanged(qlonglong id);
    void ptsChanged(qlonglong pts);
    void timeBaseChanged(const FracFps &timeBase);
    void indexChanged(int index);

public slots:
    void setCaps(const Caps &caps);
    void setBuffer(const QByteArray &buffer);
    void setId(qlonglong id);
    void setPts(qlonglong pts);
    void setTimeBase(const FracFps &timeBase);
    void setIndex(int index);
    void resetCaps();
    void resetBuffer();
    void resetId();
    void resetPts();
    void resetTimeBase();
    void resetIndex();

private:
    PacketPrivate *d;
};

QDebug operator<<(QDebug debug, const Packet &packet);
