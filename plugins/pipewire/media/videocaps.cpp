#include "media/videocaps.h"

#include "media/propertystream.h"
#include "media/videoformat.h"

#include <QDataStream>
#include <QDebug>
#include <QMetaEnum>
#include <QMetaProperty>

#include <limits>

namespace {

const QString videoMimeType = QStringLiteral("video/x-raw");

void registerMetaType()
{
    static const bool registered = [] {
        qRegisterMetaType<VideoCaps>("VideoCaps");
        qRegisterMetaType<VideoCaps::PixelFormat>("VideoCaps::PixelFormat");
        qRegisterMetaType<size_t>("size_t");
        QMetaType::registerEqualsComparator<VideoCaps>();
        QMetaType::registerDebugStreamOperator<VideoCaps>();
        return true;
    }();
    Q_UNUSED(registered)
}

int planeBitsSum(const VideoFormat &row)
{
    int sum = 0;
    for (int bits : row.planeBits)
        sum += bits;
    return sum;
}

qint64 squared(qint64 value)
{
    return value * value;
}

} // namespace

class VideoCapsPrivate
{
public:
    VideoCaps::PixelFormat format = VideoCaps::Format_none;
    int width = 0;
    int height = 0;
    int align = 1;
    FracFps fps;
    const VideoFormat *row = nullptr; // the row of the last layout computation
    QVector<size_t> bytesPerLine;
    QVector<size_t> planeOffset;

    void setValues(VideoCaps::PixelFormat format, int width, int height, const FracFps &fps,
                   int align);
    void updateParams();
    int divisor(int plane) const;
};

void VideoCapsPrivate::setValues(VideoCaps::PixelFormat format, int width, int height,
                                 const FracFps &fps, int align)
{
    this->format = format;
    this->width = width;
    this->height = height;
    this->fps = fps;
    this->align = align;
    updateParams();
}

// Lines are rounded up to a multiple of align. A picture without pixels or a
// non-positive alignment has no planes at all, so nobody allocates for it.
void VideoCapsPrivate::updateParams()
{
    row = &VideoFormat::byFormat(format);
    bytesPerLine.clear();
    planeOffset.clear();
    if (width <= 0 || height <= 0 || align <= 0)
        return;

    size_t offset = 0;
    for (int i = 0; i < row->planeBits.size(); ++i) {
        planeOffset << offset;
        const qint64 bytes = qint64(row->planeBits[i]) * width / 8;
        const qint64 stride = (bytes + align - 1) & -qint64(align);
        bytesPerLine << size_t(stride);
        offset += size_t(height) * size_t(stride) / size_t(row->planeHeightDivisors[i]);
    }
}

int VideoCapsPrivate::divisor(int plane) const
{
    return row ? qMax(1, row->planeHeightDivisors.value(plane, 1)) : 1;
}

VideoCaps::VideoCaps(QObject *parent)
    : QObject(parent)
    , d(new VideoCapsPrivate)
{
    registerMetaType();
}

VideoCaps::VideoCaps(PixelFormat format, int width, int height, const FracFps &fps, int align)
    : VideoCaps()
{
    d->setValues(format, width, height, fps, align);
}

VideoCaps::VideoCaps(PixelFormat format, const QSize &size, const FracFps &fps, int align)
    : VideoCaps(format, size.width(), size.height(), fps, align)
{ }

VideoCaps::VideoCaps(const Caps &caps)
    : VideoCaps()
{
    if (caps.mimeType() == videoMimeType)
        update(caps);
}

VideoCaps::VideoCaps(const VideoCaps &other)
    : VideoCaps()
{
    *d = *other.d;
    PropertyStream::copyDynamicProperties(&other, this);
}

VideoCaps::~VideoCaps()
{
    delete d;
}

VideoCaps *VideoCaps::create()
{
    return new VideoCaps();
}

VideoCaps *VideoCaps::create(PixelFormat format, int width, int height, const FracFps &fps,
                             int align)
{
    return new VideoCaps(format, width, height, fps, align);
}

VideoCaps *VideoCaps::create(PixelFormat format, const QSize &size, const FracFps &fps, int align)
{
    return new VideoCaps(format, size, fps, align);
}

VideoCaps *VideoCaps::create(const QString &format, int width, int height, const FracFps &fps,
                             int align)
{
    return new VideoCaps(pixelFormatFromString(format), width, height, fps, align);
}

VideoCaps *VideoCaps::create(const QString &format, const QSize &size, const FracFps &fps,
                             int align)
{
    return new VideoCaps(pixelFormatFromString(format), size, fps, align);
}

VideoCaps *VideoCaps::create(const Caps &caps)
{
    return new VideoCaps(caps);
}

VideoCaps *VideoCaps::create(const VideoCaps &caps)
{
    return new VideoCaps(caps);
}

VideoCaps VideoCaps::fromMap(const QVariantMap &map)
{
    VideoCaps caps;
    if (map.value(QStringLiteral("mimeType")) != QVariant(videoMimeType))
        return caps;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key() == QLatin1String("mimeType"))
            continue;
        const QByteArray name = it.key().toUtf8();
        if (caps.metaObject()->indexOfProperty(name.constData()) < 0)
            caps.setProperty(name.constData(), it.value());
        else
            caps.setWritable(name.constData(), it.value());
    }
    return caps;
}

VideoCaps &VideoCaps::operator=(const VideoCaps &other)
{
    if (this != &other) {
        *d = *other.d;
        PropertyStream::clearDynamicProperties(this);
        PropertyStream::copyDynamicProperties(&other, this);
        d->updateParams();
    }
    return *this;
}

VideoCaps &VideoCaps::operator=(const Caps &caps)
{
    if (caps.mimeType() == videoMimeType)
        return update(caps);
    d->setValues(Format_none, 0, 0, FracFps(), 1);
    return *this;
}

bool VideoCaps::operator==(const VideoCaps &other) const
{
    return PropertyStream::equalDynamicProperties(this, &other) && d->format == other.d->format
        && d->width == other.d->width && d->height == other.d->height && d->fps == other.d->fps
        && d->align == other.d->align;
}

bool VideoCaps::operator!=(const VideoCaps &other) const
{
    return !(*this == other);
}

VideoCaps::operator bool() const
{
    return pictureSize() != 0;
}

VideoCaps::operator Caps() const
{
    Caps caps(videoMimeType);
    caps.setProperty("format", int(d->format));
    caps.setProperty("width", d->width);
    caps.setProperty("height", d->height);
    caps.setProperty("fps", QVariant::fromValue(d->fps));
    caps.setProperty("align", d->align);
    return caps;
}

VideoCaps::PixelFormat VideoCaps::format() const
{
    return d->format;
}

int VideoCaps::bpp() const
{
    return VideoFormat::byFormat(d->format).bpp;
}

QSize VideoCaps::size() const
{
    return {d->width, d->height};
}

int VideoCaps::width() const
{
    return d->width;
}

int VideoCaps::height() const
{
    return d->height;
}

FracFps VideoCaps::fps() const
{
    return d->fps;
}

FracFps &VideoCaps::fps()
{
    return d->fps;
}

int VideoCaps::align() const
{
    return d->align;
}

size_t VideoCaps::pictureSize() const
{
    size_t size = 0;
    for (int plane = 0; plane < planes(); ++plane)
        size += planeSize(plane);
    return size;
}

int VideoCaps::planes() const
{
    return d->bytesPerLine.size();
}

quint32 VideoCaps::fourCC() const
{
    return fourCC(d->format);
}

size_t VideoCaps::bytesPerLine(int plane) const
{
    return d->bytesPerLine.value(plane, 0);
}

size_t VideoCaps::planeOffset(int plane) const
{
    return d->planeOffset.value(plane, 0);
}

size_t VideoCaps::lineOffset(int plane, int y) const
{
    return planeOffset(plane) + size_t(y / d->divisor(plane)) * bytesPerLine(plane);
}

size_t VideoCaps::planeSize(int plane) const
{
    const size_t stride = bytesPerLine(plane);
    if (!stride)
        return 0;
    return size_t(d->height) * stride / size_t(d->divisor(plane));
}

QVariant VideoCaps::toVariant() const
{
    return QVariant::fromValue(*this);
}

QVariantMap VideoCaps::toMap() const
{
    QVariantMap map {
        {QStringLiteral("mimeType"), videoMimeType},
        {QStringLiteral("format"), int(d->format)},
        {QStringLiteral("width"), d->width},
        {QStringLiteral("height"), d->height},
        {QStringLiteral("fps"), QVariant::fromValue(d->fps)},
        {QStringLiteral("align"), d->align},
    };
    const auto pairs = PropertyStream::dynamicProperties(this);
    for (const auto &pair : pairs)
        map[QString::fromUtf8(pair.first)] = pair.second;
    return map;
}

VideoCaps &VideoCaps::update(const Caps &caps)
{
    if (caps.mimeType() != videoMimeType)
        return *this;
    PropertyStream::clearDynamicProperties(this);
    const QList<QByteArray> names = caps.dynamicPropertyNames();
    for (const QByteArray &name : names)
        setWritable(name.constData(), caps.property(name.constData()));
    d->updateParams();
    return *this;
}

// Of equally near candidates the first wins; frame rate and alignment do
// not count.
VideoCaps VideoCaps::nearest(const QList<VideoCaps> &caps) const
{
    const VideoFormat &own = VideoFormat::byFormat(d->format);
    VideoCaps result;
    quint64 best = std::numeric_limits<quint64>::max();
    for (const VideoCaps &candidate : caps) {
        const VideoFormat &row = VideoFormat::byFormat(candidate.d->format);
        const quint64 distance = quint64(candidate.d->format != d->format)
            + quint64(squared(planeBitsSum(row) - planeBitsSum(own)))
            + quint64(squared(row.bpp - own.bpp))
            + quint64(squared(qint64(candidate.d->width) - d->width))
            + quint64(squared(qint64(candidate.d->height) - d->height))
            + quint64(squared(row.planeBits.size() - own.planeBits.size()));
        if (distance < best) {
            result = candidate;
            best = distance;
        }
    }
    return result;
}

quint32 VideoCaps::fourCC(PixelFormat format)
{
    return VideoFormat::byFormat(format).fourCC;
}

quint32 VideoCaps::fourCC(const QString &format)
{
    return fourCC(pixelFormatFromString(format));
}

int VideoCaps::bitsPerPixel(PixelFormat format)
{
    return VideoFormat::byFormat(format).bpp;
}

int VideoCaps::bitsPerPixel(const QString &format)
{
    return bitsPerPixel(pixelFormatFromString(format));
}

QString VideoCaps::pixelFormatToString(PixelFormat format)
{
    const char *key = QMetaEnum::fromType<PixelFormat>().valueToKey(format);
    if (!key)
        return {};
    return QString::fromLatin1(key).remove(QStringLiteral("Format_"));
}

VideoCaps::PixelFormat VideoCaps::pixelFormatFromString(const QString &format)
{
    bool ok = false;
    const QByteArray key = "Format_" + format.toUtf8();
    const int value = QMetaEnum::fromType<PixelFormat>().keyToValue(key.constData(), &ok);
    return ok ? PixelFormat(value) : Format_none;
}

void VideoCaps::setFormat(VideoCaps::PixelFormat format)
{
    if (d->format == format)
        return;
    d->format = format;
    d->updateParams();
    emit formatChanged(format);
}

void VideoCaps::setSize(const QSize &size)
{
    if (d->width == size.width() && d->height == size.height())
        return;
    d->width = size.width();
    d->height = size.height();
    d->updateParams();
    emit widthChanged(d->width);
    emit heightChanged(d->height);
    emit sizeChanged(size);
}

void VideoCaps::setWidth(int width)
{
    if (d->width == width)
        return;
    d->width = width;
    d->updateParams();
    emit widthChanged(width);
}

void VideoCaps::setHeight(int height)
{
    if (d->height == height)
        return;
    d->height = height;
    d->updateParams();
    emit heightChanged(height);
}

void VideoCaps::setFps(const FracFps &fps)
{
    if (d->fps == fps)
        return;
    d->fps = fps;
    emit fpsChanged(d->fps);
}

void VideoCaps::setAlign(int align)
{
    if (d->align == align)
        return;
    d->align = align;
    d->updateParams();
    emit alignChanged(align);
}

void VideoCaps::resetFormat()
{
    setFormat(Format_none);
}

void VideoCaps::resetSize()
{
    setSize(QSize());
}

void VideoCaps::resetWidth()
{
    setWidth(0);
}

void VideoCaps::resetHeight()
{
    setHeight(0);
}

void VideoCaps::resetFps()
{
    setFps(FracFps());
}

void VideoCaps::resetAlign()
{
    setAlign(1);
}

void VideoCaps::clear()
{
    PropertyStream::clearDynamicProperties(this);
}

// Writes through a declared writable property; read-only ones and unknown
// names are left alone.
bool VideoCaps::setWritable(const char *name, const QVariant &value)
{
    const int index = metaObject()->indexOfProperty(name);
    if (index < 0)
        return false;
    const QMetaProperty property = metaObject()->property(index);
    return property.isWritable() && property.write(this, value);
}

quint32 FourCCS(const QString &fourcc)
{
    if (fourcc.size() != 4)
        return 0;
    quint32 code = 0;
    for (const QChar c : fourcc)
        code = code << 8 | (c.unicode() < 256 ? c.unicode() : 0);
    return code;
}

QDataStream &operator<<(QDataStream &ostream, const VideoCaps &caps)
{
    QList<PropertyStream::Pair> pairs {
        {"align", caps.align()},
        {"format", int(caps.format())},
        {"fps", QVariant::fromValue(caps.fps())},
        {"height", caps.height()},
        {"width", caps.width()},
    };
    pairs << PropertyStream::dynamicProperties(&caps);
    PropertyStream::write(ostream, pairs);
    return ostream;
}

QDataStream &operator>>(QDataStream &istream, VideoCaps &caps)
{
    PropertyStream::read(istream, &caps);
    return istream;
}

QDebug operator<<(QDebug debug, const VideoCaps &caps)
{
    debug.nospace() << "VideoCaps(format=" << caps.format();
    debug << ",width=" << caps.width() << ",height=" << caps.height()
          << ",fps=" << caps.fps().value() << ",align=" << caps.align();
    debug.nospace();
    PropertyStream::debugDynamicProperties(debug, &caps);
    debug << ")";
    return debug.space();
}

QDebug operator<<(QDebug debug, VideoCaps::PixelFormat format)
{
    debug.nospace() << VideoCaps::pixelFormatToString(format).toUtf8().constData();
    return debug.space();
}
