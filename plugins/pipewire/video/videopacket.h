#pragma once

#include "media/fracfps.h"
#include "media/packet.h"
#include "media/videocaps.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

class QDebug;
class VideoFramePool;
class VideoPacketPrivate;

// One raw video frame: the bytes of a picture laid out as its caps say, and
// the timing of the stream it came from. Copies share the bytes until one of
// them writes.
class VideoPacket : public QObject
{
    Q_OBJECT
    Q_PROPERTY(VideoCaps caps READ caps WRITE setCaps RESET resetCaps NOTIFY capsChanged)
    Q_PROPERTY(QByteArray buffer READ buffer WRITE setBuffer RESET resetBuffer NOTIFY bufferChanged)
    Q_PROPERTY(qlonglong id READ id WRITE setId RESET resetId NOTIFY idChanged)
    Q_PROPERTY(qlonglong pts READ pts WRITE setPts RESET resetPts NOTIFY ptsChanged)
    Q_PROPERTY(
        FracFps timeBase READ timeBase WRITE setTimeBase RESET resetTimeBase NOTIFY timeBaseChanged)
    Q_PROPERTY(int index READ index WRITE setIndex RESET resetIndex NOTIFY indexChanged)

public:
    explicit VideoPacket(QObject *parent = nullptr);
    explicit VideoPacket(const VideoCaps &caps);
    VideoPacket(const VideoPacket &other);
    explicit VideoPacket(const Packet &other);
    ~VideoPacket() override;

    VideoPacket &operator=(const VideoPacket &other);
    VideoPacket &operator=(const Packet &other);
    explicit operator bool() const;
    operator Packet() const;

    VideoCaps caps() const;
    VideoCaps &caps();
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

    // Line y of plane; null when that line lies outside the buffer.
    const quint8 *constLine(int plane, int y) const;
    quint8 *line(int plane, int y);

    void copyMetadata(const VideoPacket &other);

    QImage toImage() const;
    static VideoPacket fromImage(const QImage &image, const VideoPacket &defaultPacket);
    VideoPacket scaled(int width, int height) const;
    VideoPacket realign(int align) const;

    static bool canConvert(VideoCaps::PixelFormat from, VideoCaps::PixelFormat to);
    bool canConvert(VideoCaps::PixelFormat to) const;
    VideoPacket convert(VideoCaps::PixelFormat format, int align) const;
    // The same with a direct kernel writing into a buffer from pool.
    VideoPacket convert(VideoCaps::PixelFormat format, int align, VideoFramePool &pool) const;
    VideoPacket convert(VideoCaps::PixelFormat format) const;

signals:
    void capsChanged(const VideoCaps &caps);
    void bufferChanged(const QByteArray &buffer);
    void idChanged(qlonglong id);
    void ptsChanged(qlonglong pts);
    void timeBaseChanged(const FracFps &timeBase);
    void indexChanged(int index);

public slots:
    void setCaps(const VideoCaps &caps);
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
    VideoPacketPrivate *d;

    bool isComplete() const;
    VideoPacket convertWith(VideoCaps::PixelFormat format, int align, VideoFramePool *pool) const;
    friend class VideoPacketPrivate;
};

QDebug operator<<(QDebug debug, const VideoPacket &packet);
