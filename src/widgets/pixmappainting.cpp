#include "pixmappainting.h"

#include "widgets/pixmaptable.h"
#include "widgets/uimetrics.h"

#include <cmath>

namespace PixmapPainting {

QPixmap cached(const QString &key)
{
    QPixmap pixmap;
    PixmapTable::find(key, pixmap);
    return pixmap;
}

QPixmap pixmapOf(const QImage &canvas, double ratio)
{
    QPixmap pixmap = QPixmap::fromImage(canvas);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap keep(const QString &key, const QPixmap &pixmap, bool noCache)
{
    if (!noCache && !pixmap.isNull())
        PixmapTable::insert(key, pixmap);
    return pixmap;
}

QImage canvas(const QSize &size, double ratio)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    return image;
}

void begin(QPainter &painter, QImage &canvas, bool antialiased)
{
    painter.begin(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setRenderHint(QPainter::TextAntialiasing, antialiased);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString argb(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

QString rgb(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QString sourceKey(const QPixmap &source)
{
    return QString::number(source.cacheKey());
}

QString sizeKey(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QRect centred(const QRect &area, const QSize &box)
{
    const int left = (area.left() + area.right()) / 2 - (box.width() - 1) / 2;
    const int top = (area.top() + area.bottom()) / 2 - (box.height() - 1) / 2;
    return QRect(QPoint(left, top), box);
}

int toDevice(double logical, double ratio)
{
    return roundHalfAway(logical * ratio);
}

int toLogical(int device, double ratio)
{
    return roundHalfAway(device / ratio);
}

QSize toDevice(const QSize &logical, double ratio)
{
    return QSize(toDevice(logical.width(), ratio), toDevice(logical.height(), ratio));
}

QSize toLogical(const QSize &device, double ratio)
{
    return QSize(toLogical(device.width(), ratio), toLogical(device.height(), ratio));
}

bool usableRatio(double ratio)
{
    return std::isfinite(ratio) && ratio > 0.0;
}

} // namespace PixmapPainting
