// PixmapUtils: pictures in boxes with rounded corners.

#include "pixmaputils.h"

#include "widgets/pixmappainting.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

using namespace PixmapPainting;

namespace {

const QString playIconResource = QStringLiteral(":/assets/images/playIcon.svg");
const QString videoFrameResource = QStringLiteral(":/assets/images/videoFrame.png");

const QColor checkerColor(0xdf, 0xdf, 0xdf);

bool paintable(const QPixmap &source, const QSize &size, double ratio)
{
    return !source.isNull() && !size.isEmpty() && usableRatio(ratio);
}

// Draws a picture with a device pixel ratio at its logical size, centred in
// the logical area.
void drawCentred(QPainter &painter, const QRect &area, const QPixmap &picture, double ratio)
{
    painter.drawPixmap(centred(area, toLogical(picture.size(), ratio)), picture);
}

enum class Fit { Fill, Inside };

struct RoundedRect
{
    QString key;
    QSize size;
    int radius;
    bool hover;
    QColor fill;
    double ratio;
    bool noCache;
};

QPixmap pictureFor(const QPixmap &source, const RoundedRect &box, Fit fit)
{
    const QSize zoom = box.hover ? PixmapUtils::scaledSize(QSize(px10, px10), box.ratio) : QSize();
    QPixmap picture;
    if (fit == Fit::Inside) {
        const QSize room = toDevice(box.size, box.ratio) + zoom;
        picture = source.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else if (source.width() < source.height()) {
        picture = source.scaledToWidth(int(box.size.width() * box.ratio + zoom.width()),
                                       Qt::SmoothTransformation);
    } else {
        picture = source.scaledToHeight(int(box.size.height() * box.ratio + zoom.height()),
                                        Qt::SmoothTransformation);
    }
    picture.setDevicePixelRatio(box.ratio);
    return picture;
}

void drawVideoOverlay(QPainter &painter, const QRect &area, bool playIcon)
{
    if (playIcon) {
        QSvgRenderer renderer(playIconResource);
        if (!renderer.isValid()) {
            qWarning() << "PixmapUtils: no picture" << playIconResource;
            return;
        }
        const QSize box(roundHalfAway(area.width() * 0.25), roundHalfAway(area.height() * 0.25));
        renderer.render(&painter, centred(area, box));
        return;
    }
    const QPixmap frame(videoFrameResource);
    if (frame.isNull())
        qWarning() << "PixmapUtils: no picture" << videoFrameResource;
    else
        painter.drawPixmap(area, frame);
}

// The shared steps of the rounded-rectangle painters; overlay is 0 (none), 1
// (film frame) or 2 (play icon).
QPixmap roundedRectOf(const QPixmap &source, const RoundedRect &box, Fit fit, int overlay)
{
    return cachedOr(box.key, box.noCache, [&] {
        const QPixmap picture = pictureFor(source, box, fit);
        QImage image = canvas(toDevice(box.size, box.ratio), box.ratio);
        if (image.isNull())
            return QPixmap();
        QPainter painter;
        begin(painter, image);
        const QRect area(QPoint(0, 0), toLogical(image.size(), box.ratio));
        QPainterPath outline;
        outline.addRoundedRect(area, box.radius, box.radius);
        painter.setClipPath(outline);
        painter.fillRect(area, box.fill);
        drawCentred(painter, area, picture, box.ratio);
        if (overlay != 0)
            drawVideoOverlay(painter, area, overlay == 2);
        if (box.hover)
            painter.strokePath(outline,
                               QPen(accentColor, px4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.end();
        return pixmapOf(image, box.ratio);
    });
}

QString roundedRectKey(const char *prefix, const QPixmap &source, const QSize &size, double ratio,
                       int radius, const QColor &fill, bool hover)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
        .arg(QLatin1String(prefix), sourceKey(source), sizeKey(size), number(ratio),
             QString::number(radius), argb(fill), flag(hover));
}

// The checkerboard that shows through transparent pictures.
QBrush checkerBrush(double ratio)
{
    const int side = toDevice(2 * px6, ratio);
    if (side <= 0)
        return QBrush(Qt::white);
    QImage tile = canvas(QSize(side, side), ratio);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    painter.fillRect(QRect(0, 0, px6, px6), checkerColor);
    painter.fillRect(QRect(px6, px6, px6, px6), checkerColor);
    painter.end();
    return QBrush(QPixmap::fromImage(tile));
}

} // namespace

QSize PixmapUtils::scaledSize(const QSize &size, double factor)
{
    return QSize(roundHalfAway(size.width() * factor), roundHalfAway(size.height() * factor));
}

QSize PixmapUtils::boundedSize(QSize &outer, const QSize &nominal, const QSize &minimum,
                               const QSize &maximum)
{
    const QSize scaled = scaledSize(nominal, interfaceScale);
    const auto fitInto = [&scaled](const QSize &room) {
        const bool tooLarge = scaled.width() > room.width() || scaled.height() > room.height();
        return tooLarge && !scaled.isEmpty() ? scaled.scaled(room, Qt::KeepAspectRatio) : scaled;
    };
    const QSize fitted = fitInto(maximum);
    outer = QSize(qMin(maximum.width(), qMax(fitted.width(), minimum.width())),
                  qMin(maximum.height(), qMax(fitted.height(), minimum.height())));
    return fitInto(outer);
}

QPainterPath PixmapUtils::roundedCornersPath(const QRect &rect, int radius, int corners)
{
    QPainterPath path;
    if (corners == 0) {
        path.addRect(QRectF(rect));
        return path;
    }
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(rect), radius, radius, Qt::AbsoluteSize);
    const QSize square(radius, radius);
    if (!(corners & TopLeft))
        path.addRect(QRectF(QRect(rect.topLeft(), square)));
    if (!(corners & TopRight))
        path.addRect(QRectF(QRect(QPoint(rect.right() - radius + 1, rect.top()), square)));
    if (!(corners & BottomLeft))
        path.addRect(QRectF(QRect(QPoint(rect.left(), rect.bottom() - radius + 1), square)));
    if (!(corners & BottomRight))
        path.addRect(
            QRectF(QRect(QPoint(rect.right() - radius + 1, rect.bottom() - radius + 1), square)));
    return path.simplified();
}

QPixmap PixmapUtils::roundedCornersPixmap(const QPixmap &source, const QSize &size, int radius,
                                          const QColor &background, bool noCache, double ratio,
                                          bool antialiased)
{
    if (!paintable(source, size, ratio))
        return QPixmap();
    const QString key = QStringLiteral("rcpix|%1|%2|%3|%4|%5")
                            .arg(sourceKey(source), sizeKey(size), number(ratio),
                                 QString::number(radius), argb(background))
        + (antialiased ? QString() : QStringLiteral("|aliased"));
    return cachedOr(key, noCache, [&] {
        const QSize device = toDevice(size, ratio);
        QPixmap picture = source.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        QImage image = canvas(device, ratio);
        if (image.isNull())
            return QPixmap();
        image.fill(background);
        QPainter painter;
        begin(painter, image, antialiased);
        const QRect area(QPoint(0, 0), toLogical(device, ratio));
        QPainterPath clip;
        clip.addRoundedRect(area, radius, radius);
        painter.setClipPath(clip);
        drawCentred(painter, area, picture, ratio);
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::roundedRectPixmap(const QPixmap &source, const QSize &size, int radius,
                                       bool hover, const QColor &fill, double ratio, bool noCache)
{
    if (!paintable(source, size, ratio))
        return QPixmap();
    const RoundedRect box {roundedRectKey("rcrpix", source, size, ratio, radius, fill, hover),
                           size,
                           radius,
                           hover,
                           fill,
                           ratio,
                           noCache};
    return roundedRectOf(source, box, Fit::Inside, 0);
}

QPixmap PixmapUtils::roundedRectPixmapNoMargin(const QPixmap &source, const QSize &size, int radius,
                                               bool hover, const QColor &fill, double ratio,
                                               bool noCache)
{
    if (!paintable(source, size, ratio))
        return QPixmap();
    const RoundedRect box {roundedRectKey("rcrpixnm", source, size, ratio, radius, fill, hover),
                           size,
                           radius,
                           hover,
                           fill,
                           ratio,
                           noCache};
    return roundedRectOf(source, box, Fit::Fill, 0);
}

QPixmap PixmapUtils::videoThumbnailPixmap(const QPixmap &source, const QSize &size, int radius,
                                          bool hover, bool playIcon, double ratio,
                                          const QColor &fill, bool noCache)
{
    if (!paintable(source, size, ratio))
        return QPixmap();
    const QString key = roundedRectKey("rcrpixt", source, size, ratio, radius, fill, hover)
        + QLatin1Char('|') + flag(playIcon);
    const RoundedRect box {key, size, radius, hover, fill, ratio, noCache};
    return roundedRectOf(source, box, Fit::Fill, playIcon ? 2 : 1);
}

QPixmap PixmapUtils::avatarPixmap(const QPixmap &source, const QSize &minimum, const QSize &maximum,
                                  int radius, int corners, double ratio, const QColor &background,
                                  bool noCache)
{
    if (source.isNull() || !usableRatio(ratio))
        return QPixmap();
    const QString key = QStringLiteral("rcpoc|%1|%2|%3|%4|%5|%6")
                            .arg(sourceKey(source), sizeKey(minimum), sizeKey(maximum),
                                 number(ratio), QString::number(radius), argb(background));
    return cachedOr(key, noCache, [&] {
        QSize outer;
        const QSize inner = boundedSize(outer, source.size(), minimum, maximum);
        const QSize device(toDevice(outer.width(), ratio) - px2, toDevice(outer.height(), ratio));
        if (device.isEmpty())
            return QPixmap();
        QImage image = canvas(device, ratio);
        if (image.isNull())
            return QPixmap();
        QPixmap picture
            = source.scaled(toDevice(inner, ratio), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
        const QRect frame(0, 0, outer.width() - px2, outer.height());
        const QRect pictureBox = centred(frame, inner);

        QPainter painter;
        begin(painter, image);
        painter.setClipPath(roundedCornersPath(frame, radius, corners));
        painter.fillRect(frame, background);
        painter.fillRect(pictureBox, checkerBrush(ratio));
        painter.drawPixmap(pictureBox, picture);
        painter.end();
        return pixmapOf(image, ratio);
    });
}
