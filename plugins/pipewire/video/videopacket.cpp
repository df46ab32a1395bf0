#include "video/videopacket.h"

#include "video/videoconvert.h"
#include "video/videoframepool.h"
#include "video/videopacketprivate.h"

#include <QDebug>
#include <QMap>

#include <cstring>
#include <limits>

namespace {

using ImageToFormatMap = QMap<QImage::Format, VideoCaps::PixelFormat>;

// Built on first use, thread-safely, and never changed.
const ImageToFormatMap &AkImageToFormat()
{
    static const ImageToFormatMap map {
        {QImage::Format_Mono, VideoCaps::Format_monob},
        {QImage::Format_RGB32, VideoCaps::Format_0rgb},
        {QImage::Format_ARGB32, VideoCaps::Format_argb},
        {QImage::Format_RGB16, VideoCaps::Format_rgb565le},
        {QImage::Format_RGB555, VideoCaps::Format_rgb555le},
        {QImage::Format_RGB888, VideoCaps::Format_rgb24},
        {QImage::Format_RGB444, VideoCaps::Format_rgb444le},
        {QImage::Format_Grayscale8, VideoCaps::Format_gray},
    };
    return map;
}

bool isImageFormat(VideoCaps::PixelFormat format)
{
    return AkImageToFormat().key(format, QImage::Format_Invalid) != QImage::Format_Invalid;
}

QImage::Format imageFormatOf(VideoCaps::PixelFormat format)
{
    return AkImageToFormat().key(format, QImage::Format_Invalid);
}

// QImage keeps RGB888 pixels as the bytes R, G, B; a Format_rgb24 frame keeps
// them as B, G, R (the channels listed from the most significant byte of a
// little-endian value), so the pair trades red and blue on the way.
bool swapsRedAndBlue(QImage::Format format)
{
    return format == QImage::Format_RGB888;
}

} // namespace

VideoPacket::VideoPacket(QObject *parent)
    : QObject(parent)
    , d(new VideoPacketPrivate)
{ }

VideoPacket::VideoPacket(const VideoCaps &caps)
    : VideoPacket()
{
    d->caps = caps;
    // A picture QByteArray cannot hold leaves the frame empty (false).
    const size_t size = caps.pictureSize();
    if (size <= size_t(std::numeric_limits<int>::max() - 64))
        d->buffer = QByteArray(int(size), Qt::Uninitialized);
}

VideoPacket::VideoPacket(const VideoPacket &other)
    : VideoPacket()
{
    *this = other;
}

VideoPacket::VideoPacket(const Packet &other)
    : VideoPacket()
{
    *this = other;
}

VideoPacket::~VideoPacket()
{
    delete d;
}

VideoPacket &VideoPacket::operator=(const VideoPacket &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

VideoPacket &VideoPacket::operator=(const Packet &other)
{
    d->caps = other.caps();
    d->buffer = other.buffer();
    d->meta = other.metadata();
    return *this;
}

VideoPacket::operator bool() const
{
    return bool(d->caps) && !d->buffer.isEmpty();
}

VideoPacket::operator Packet() const
{
    Packet packet(static_cast<Caps>(d->caps));
    packet.buffer() = d->buffer;
    packet.metadata() = d->meta;
    return packet;
}

VideoCaps VideoPacket::caps() const
{
    return d->caps;
}

VideoCaps &VideoPacket::caps()
{
    return d->caps;
}

QByteArray VideoPacket::buffer() const
{
    return d->buffer;
}

QByteArray &VideoPacket::buffer()
{
    return d->buffer;
}

qint64 VideoPacket::id() const
{
    return d->meta.id;
}

qint64 &VideoPacket::id()
{
    return d->meta.id;
}

qint64 VideoPacket::pts() const
{
    return d->meta.pts;
}

qint64 &VideoPacket::pts()
{
    return d->meta.pts;
}

FracFps VideoPacket::timeBase() const
{
    return d->meta.timeBase;
}

FracFps &VideoPacket::timeBase()
{
    return d->meta.timeBase;
}

int VideoPacket::index() const
{
    return d->meta.index;
}

int &VideoPacket::index()
{
    return d->meta.index;
}

const quint8 *VideoPacket::constLine(int plane, int y) const
{
    if (plane < 0 || plane >= d->caps.planes() || y < 0)
        return nullptr;
    const size_t offset = d->caps.lineOffset(plane, y);
    if (offset >= size_t(d->buffer.size()))
        return nullptr;
    return reinterpret_cast<const quint8 *>(d->buffer.constData()) + offset;
}

quint8 *VideoPacket::line(int plane, int y)
{
    if (!constLine(plane, y))
        return nullptr;
    return reinterpret_cast<quint8 *>(d->buffer.data()) + d->caps.lineOffset(plane, y);
}

const PacketMetadata &VideoPacket::metadata() const
{
    return d->meta;
}

PacketMetadata &VideoPacket::metadata()
{
    return d->meta;
}

void VideoPacket::copyMetadata(const VideoPacket &other)
{
    d->meta = other.d->meta;
}

// Lines are copied one by one, so frame and image strides may differ.
QImage VideoPacket::toImage() const
{
    if (!isComplete())
        return {};
    const QImage::Format format = imageFormatOf(d->caps.format());
    if (format == QImage::Format_Invalid)
        return {};
    QImage image(d->caps.width(), d->caps.height(), format);
    if (image.isNull())
        return {};
    const size_t length = std::min(d->caps.bytesPerLine(0), size_t(image.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), constLine(0, y), length);
    if (swapsRedAndBlue(format))
        image = std::move(image).rgbSwapped();
    if (d->caps.format() == VideoCaps::Format_gray) {
        QVector<QRgb> table(256);
        for (int i = 0; i < table.size(); ++i)
            table[i] = qRgb(i, i, i);
        image.setColorTable(table);
    }
    return image;
}

VideoPacket VideoPacket::fromImage(const QImage &image, const VideoPacket &defaultPacket)
{
    const VideoCaps::PixelFormat format
        = AkImageToFormat().value(image.format(), VideoCaps::Format_none);
    if (image.isNull() || format == VideoCaps::Format_none)
        return VideoPacket();

    const QImage source = swapsRedAndBlue(image.format()) ? image.rgbSwapped() : image;
    VideoPacket packet(
        VideoCaps(format, image.width(), image.height(), defaultPacket.d->caps.fps(), 1));
    const size_t length = std::min(packet.d->caps.bytesPerLine(0), size_t(source.bytesPerLine()));
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(packet.line(0, y), source.constScanLine(y), length);
    packet.copyMetadata(defaultPacket);
    return packet;
}

VideoPacket VideoPacket::scaled(int width, int height) const
{
    const QImage image = toImage();
    if (image.isNull())
        return VideoPacket();
    return fromImage(image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                     *this);
}

// Copies every line into a frame of the new alignment. Lines of a plane whose
// last line is cut short copy only what both frames hold.
VideoPacket VideoPacket::realign(int align) const
{
    if (align == d->caps.align())
        return *this;
    VideoCaps caps(d->caps);
    caps.setAlign(align);
    VideoPacket packet(caps);
    packet.copyMetadata(*this);
    packet.d->buffer.fill(0);
    if (!isComplete())
        return packet;
    for (int plane = 0; plane < caps.planes(); ++plane) {
        const PlaneView from = VideoPacketPrivate::plane(*this, plane);
        const PlaneView to = VideoPacketPrivate::plane(packet, plane);
        const int lines = int((from.size + from.stride - 1) / std::max<size_t>(from.stride, 1));
        for (int l = 0; l < lines; ++l) {
            const size_t length = std::min(from.avail(l), to.avail(l));
            if (length)
                std::memcpy(to.line(l), from.line(l), length);
        }
    }
    return packet;
}

bool VideoPacket::canConvert(VideoCaps::PixelFormat from, VideoCaps::PixelFormat to)
{
    return from == to || VideoConvert::find(from, to) || (isImageFormat(from) && isImageFormat(to));
}

bool VideoPacket::canConvert(VideoCaps::PixelFormat to) const
{
    return canConvert(d->caps.format(), to);
}

VideoPacket VideoPacket::convert(VideoCaps::PixelFormat format, int align) const
{
    return convertWith(format, align, nullptr);
}

VideoPacket VideoPacket::convert(VideoCaps::PixelFormat format, int align,
                                 VideoFramePool &pool) const
{
    return convertWith(format, align, &pool);
}

VideoPacket VideoPacket::convertWith(VideoCaps::PixelFormat format, int align,
                                     VideoFramePool *pool) const
{
    if (format == d->caps.format())
        return align == d->caps.align() ? *this : realign(align);
    if (const VideoConvertFunc kernel = VideoConvert::find(d->caps.format(), format)) {
        if (!isComplete())
            return VideoPacket();
        VideoPacket target = VideoPacketPrivate::makeTarget(*this, format, align, pool);
        if (!target)
            return VideoPacket();
        kernel(*this, target);
        if (pool)
            pool->keep(target.d->buffer);
        return target;
    }
    const QImage::Format imageFormat = imageFormatOf(format);
    if (imageFormat == QImage::Format_Invalid)
        return VideoPacket();
    const QImage image = toImage();
    if (image.isNull())
        return *this;
    return fromImage(image.convertToFormat(imageFormat), *this);
}

VideoPacket VideoPacket::convert(VideoCaps::PixelFormat format) const
{
    return convert(format, d->caps.align());
}

void VideoPacket::setCaps(const VideoCaps &caps)
{
    if (d->caps == caps)
        return;
    d->caps = caps;
    emit capsChanged(d->caps);
}

void VideoPacket::setBuffer(const QByteArray &buffer)
{
    if (d->buffer == buffer)
        return;
    d->buffer = buffer;
    emit bufferChanged(d->buffer);
}

void VideoPacket::setId(qlonglong id)
{
    if (d->meta.id == id)
        return;
    d->meta.id = id;
    emit idChanged(id);
}

void VideoPacket::setPts(qlonglong pts)
{
    if (d->meta.pts == pts)
        return;
    d->meta.pts = pts;
    emit ptsChanged(pts);
}

void VideoPacket::setTimeBase(const FracFps &timeBase)
{
    if (d->meta.timeBase == timeBase)
        return;
    d->meta.timeBase = timeBase;
    emit timeBaseChanged(d->meta.timeBase);
}

void VideoPacket::setIndex(int index)
{
    if (d->meta.index == index)
        return;
    d->meta.index = index;
    emit indexChanged(index);
}

void VideoPacket::resetCaps()
{
    setCaps(VideoCaps());
}

void VideoPacket::resetBuffer()
{
    setBuffer({});
}

void VideoPacket::resetId()
{
    setId(-1);
}

void VideoPacket::resetPts()
{
    setPts(0);
}

void VideoPacket::resetTimeBase()
{
    setTimeBase(FracFps());
}

void VideoPacket::resetIndex()
{
    setIndex(-1);
}

// A frame's pixels are only read when its buffer holds the whole picture.
bool VideoPacket::isComplete() const
{
    return bool(d->caps) && size_t(d->buffer.size()) >= d->caps.pictureSize();
}

QDebug operator<<(QDebug debug, const VideoPacket &packet)
{
    debug.nospace() << "VideoPacket(caps=" << packet.caps();
    writePacketTail(debug, packet.buffer().size(), packet.metadata());
    return debug.space();
}
