#include "rawimage.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr int kHeaderBytes = 8;
constexpr int kMaxSide = 4096;

} // namespace

QByteArray encodeRawImage(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int rowBytes = pixels.width() * 4;
    QByteArray bytes(kHeaderBytes + rowBytes * pixels.height(), Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(pixels.width()), bytes.data());
    qToLittleEndian<quint32>(quint32(pixels.height()), bytes.data() + 4);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bytes.data() + kHeaderBytes + y * rowBytes, pixels.constScanLine(y),
                    size_t(rowBytes));
    return bytes;
}

QImage decodeRawImage(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderBytes)
        return {};
    const quint32 width = qFromLittleEndian<quint32>(bytes.constData());
    const quint32 height = qFromLittleEndian<quint32>(bytes.constData() + 4);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide
        || quint64(bytes.size()) != kHeaderBytes + quint64(width) * height * 4)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const int rowBytes = int(width) * 4;
    for (int y = 0; y < int(height); ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + kHeaderBytes + y * rowBytes,
                    size_t(rowBytes));
    return image;
}
