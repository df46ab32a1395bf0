#include "capture_frame/drawer/pixelatorrectangle.h"

#include "capture_frame/drawer/pixelatorregistry.h"

#include <QPainter>

#include <utility>

PixelatorRectangle::PixelatorRectangle(const QRect *bounds, const QRect &initial, QImage source,
                                       int tag)
    : ColoredRectangle(initial, Qt::red, 1)
    , m_source(std::move(source))
    , m_bounds(bounds)
    , m_anchor(initial.topLeft())
{
    pixelatorRegistry::add(&m_rect, tag);
    connect(this, &ColoredRectangle::changed, this, &PixelatorRectangle::pixelate);
}

PixelatorRectangle::~PixelatorRectangle()
{
    pixelatorRegistry::remove(&m_rect);
}

bool PixelatorRectangle::contains(const QPoint &point) const
{
    return m_rect.normalized().contains(point);
}

void PixelatorRectangle::setEndPoint(const QPoint &point)
{
    m_rect = QRect(m_anchor, point).normalized();
    emit changed();
}

int PixelatorRectangle::blockSize() const
{
    const QRect own = m_rect.normalized();
    int strong = 1;
    int weak = 0;
    for (const pixelatorRegistry::Entry &entry : pixelatorRegistry::entries()) {
        if (!entry.rect || entry.rect == &m_rect)
            continue;
        const QRect other = entry.rect->normalized();
        const QRect overlap = own.intersected(other);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        const qint64 otherArea = qint64(other.width()) * other.height();
        if (area <= 0 || otherArea <= 0)
            continue;
        const qint64 percent = area * 100 / otherArea;
        if (percent > 30)
            ++strong;
        else if (percent >= 2)
            ++weak;
    }
    return strong == 1 && weak > 0 ? 8 * weak : 8 * strong;
}

void PixelatorRectangle::pixelate()
{
    const QRect r = m_rect.normalized();
    const int s = blockSize();
    QImage work = m_source.copy(QRect(r.topLeft(), r.bottomRight() + QPoint(s, s)));
    if (work.isNull()) {
        m_pixelated = QImage();
        return;
    }
    // Blocks are written as opaque RGB whatever the source's format.
    if (work.format() != QImage::Format_RGB32)
        work = work.convertToFormat(QImage::Format_RGB32);
    const int blockArea = s * s;
    for (int bx = 0; bx <= r.right() - r.left(); bx += s) {
        for (int by = 0; by <= r.bottom() - r.top(); by += s) {
            quint64 red = 0, green = 0, blue = 0;
            for (int y = by; y < by + s; ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(work.constScanLine(y));
                for (int x = bx; x < bx + s; ++x) {
                    red += qRed(line[x]);
                    green += qGreen(line[x]);
                    blue += qBlue(line[x]);
                }
            }
            const QRgb value
                = QRgb((red / blockArea) << 16 | (green / blockArea) << 8 | (blue / blockArea));
            for (int y = by; y < by + s; ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(work.scanLine(y));
                for (int x = bx; x < bx + s; ++x)
                    line[x] = value | 0xff000000u;
            }
        }
    }
    m_pixelated = work.copy(QRect(QPoint(0, 0), r.size()));
}

void PixelatorRectangle::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect r = m_rect.normalized();
    const QRect visible = m_bounds ? r.intersected(*m_bounds) : r;
    if (!m_pixelated.isNull() && !visible.isEmpty())
        painter->drawImage(visible, m_pixelated,
                           QRect(visible.topLeft() - r.topLeft(), visible.size()));
    if (showsFrame())
        paintSelectionFrame(painter, r);
    painter->restore();
}
