#include "comments/roundedmasktable.h"

#include "widgets/uimetrics.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QRegion RoundedMaskTable::mask(const QSize &size, int corners)
{
    const QString key
        = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(corners);
    if (!m_masks.contains(key))
        m_masks.insert(key, new QRegion(build(size, corners)));
    return *m_masks.object(key);
}

QRegion RoundedMaskTable::build(const QSize &size, int corners)
{
    const qreal radius = scaledPx(1) + scaledPx(3) + 0.5;
    const auto corner = [corners, radius](int flag) {
        return corners & flag ? radius : 0.0;
    };
    const qreal left = 1.5;
    const qreal top = 1.5;
    const qreal right = left + (size.width() - 3);
    const qreal bottom = top + (size.height() - 3);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(left + corner(1), top);
    path.lineTo(right - corner(2), top);
    path.quadTo(right, top, right, top + corner(2));
    path.lineTo(right, bottom - corner(8));
    path.quadTo(right, bottom, right - corner(8), bottom);
    path.lineTo(left + corner(4), bottom);
    path.quadTo(left, bottom, left, bottom - corner(4));
    path.lineTo(left, top + corner(1));
    path.quadTo(left, top, left + corner(1), top);
    QPixmap canvas(size);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.drawPath(path);
    }
    return QRegion(QBitmap::fromImage(canvas.toImage(), Qt::MonoOnly));
}
