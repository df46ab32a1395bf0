// PixmapUtils: icon-font glyphs, SVG renderings and controls.

#include "pixmaputils.h"

#include "core/globals.h"
#include "platform/iconfont/iconfontkit.h"
#include "widgets/pixmappainting.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

using namespace PixmapPainting;

namespace {

constexpr int bugGlyph = 0xf188;
constexpr double sqrt2 = 1.41421356237309504880;

const QColor arrowDisabledFill(0xf9, 0xf9, 0xf9);
const QColor arrowHoverFill(0xe0, 0xe0, 0xe0);
const QColor arrowDisabledText(0xac, 0xac, 0xac);
const QColor arrowText(0x65, 0x65, 0x65);
const QColor gripColor(0x30, 0x30, 0x30);

// Opens an SVG picture; logs and returns false when it cannot be read.
bool openSvg(QSvgRenderer &renderer, const QString &path)
{
    if (renderer.load(path) && renderer.isValid())
        return true;
    qWarning() << "PixmapUtils: cannot read the SVG picture" << path;
    return false;
}

// A size with a width or height of -1 completed from the view box's aspect.
QSize followViewBox(const QSize &size, const QRectF &viewBox)
{
    if (viewBox.width() <= 0 || viewBox.height() <= 0)
        return size;
    if (size.width() == -1 && size.height() > 0)
        return QSize(roundHalfAway(viewBox.width() * size.height() / viewBox.height()),
                     size.height());
    if (size.height() == -1 && size.width() > 0)
        return QSize(size.width(),
                     roundHalfAway(viewBox.height() * size.width() / viewBox.width()));
    return size;
}

void drawArrowHalf(QPainter &painter, const QRect &half, bool disabled, bool hovered)
{
    painter.fillRect(half, disabled ? arrowDisabledFill : hovered ? arrowHoverFill : Qt::white);
}

void drawArrowText(QPainter &painter, const QRect &half, bool disabled, const QString &text)
{
    painter.setPen(disabled ? arrowDisabledText : arrowText);
    painter.drawText(half, Qt::AlignCenter, text);
}

} // namespace

QPixmap PixmapUtils::rotatedPixmap(const QPixmap &source, bool smooth, bool noCache, double angle)
{
    if (source.isNull())
        return QPixmap();
    const double ratio = source.devicePixelRatio();
    const QString key
        = QStringLiteral("rotpix|%1|%2|%3").arg(sourceKey(source), number(angle), number(ratio));
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(source.size(), ratio);
        QPainter painter;
        begin(painter, image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        const double halfWidth = source.width() / ratio * 0.5;
        const double halfHeight = source.height() / ratio * 0.5;
        painter.translate(halfWidth, halfHeight);
        painter.rotate(angle);
        painter.drawPixmap(-int(halfWidth), -int(halfHeight), source);
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::spinnerFrame(const QSize &size, int angle, bool noCache, double ratio)
{
    if (size.isEmpty() || !usableRatio(ratio))
        return QPixmap();
    const QString key
        = QStringLiteral("spin|%1|%2|%3").arg(sizeKey(size), QString::number(angle), number(ratio));
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(toDevice(size, ratio), ratio);
        if (image.isNull())
            return QPixmap();
        QPainter painter;
        begin(painter, image);
        painter.setPen(
            QPen(Qt::black, size.width() / 7.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int inset = int(std::ceil(size.width() / 14.0));
        painter.drawArc(QRect(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset),
                        -16 * angle, 4800);
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::iconFontPixmap(int glyph, int size, const QColor &color,
                                    const QMargins &margins, bool noCache, double ratio)
{
    if (size <= 0 || !usableRatio(ratio))
        return QPixmap();
    const QString key
        = QStringLiteral("awicon-%1|%2x%3|%4|%5|%6|%7|%8|%9")
              .arg(QString::number(glyph), QString::number(size), QString::number(size),
                   argb(color), number(ratio), QString::number(margins.left()),
                   QString::number(margins.top()), QString::number(margins.right()),
                   QString::number(margins.bottom()));
    return cachedOr(key, noCache, [&] {
        const int side = toDevice(size, ratio);
        QImage glyphImage = canvas(QSize(side, side));
        const QIcon icon
            = Globals::instance().awesome()->icon(glyph, {{QStringLiteral("color"), color}});
        QPainter painter(&glyphImage);
        icon.paint(&painter, QRect(0, 0, side, side));
        painter.end();

        QImage image = canvas(QSize(toDevice(size + margins.left() + margins.right(), ratio),
                                    toDevice(margins.top() + size + margins.bottom(), ratio)));
        if (image.isNull())
            return QPixmap();
        painter.begin(&image);
        painter.drawImage(QPoint(int(margins.left() * ratio), int(margins.top() * ratio)),
                          glyphImage);
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::rotatedIconFontPixmap(QChar tag, const QSize &size, const QColor &color,
                                           int angle, bool noCache, double ratio)
{
    // The colour and the angle are not in the key: each tag stands for one colour.
    const QString key = QStringLiteral("rotatePix|%1|%2x%3|%4|%5")
                            .arg(QString(tag), QString::number(size.width()),
                                 QString::number(size.height()), number(ratio));
    return cachedOr(key, noCache, [&] {
        const double b = baseFontPixelSize;
        const QMargins margins(px2, px2, int(b / 15.0 + px2), int(1.25 * b / 15.0 + px2));
        const QPixmap glyph = iconFontPixmap(bugGlyph, size.width(), color, margins, false, ratio);
        return rotatedPixmap(glyph, false, false, angle);
    });
}

QPixmap PixmapUtils::trimIcon(const QSize &size, bool squareRight, const QColor &color,
                              bool noCache)
{
    if (size.isEmpty())
        return QPixmap();
    const QString key
        = QStringLiteral("trimicon|%1|%2|%3").arg(sizeKey(size), argb(color), flag(squareRight));
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(size);
        QPainter painter;
        begin(painter, image);
        const QRect whole(QPoint(0, 0), size);
        const double radius = size.height() / 6.2;
        QPainterPath rounded;
        rounded.addRoundedRect(whole, radius, radius);
        painter.setClipPath(rounded);
        painter.fillRect(whole, color);
        painter.setClipping(false);

        // Square corners on the side that joins the selection.
        const int half = int(size.width() * 0.5);
        const int halfHeight = int(size.height() * 0.5);
        const int k = std::max(1, int(half / 5.0));
        painter.fillRect(whole.translated(squareRight ? half + px1 : -(half + px1), 0), color);

        painter.setPen(gripColor);
        painter.setBrush(gripColor);
        painter.drawRoundedRect(
            QRect(half - k, (size.height() - halfHeight) / 2, 2 * k, halfHeight), k, k);
        painter.end();
        return pixmapOf(image);
    });
}

QPixmap PixmapUtils::nextPrevArrow(bool previousHover, bool nextHover, int disabledSide,
                                   bool noCache, double ratio)
{
    if (!usableRatio(ratio))
        return QPixmap();
    const QString key = QStringLiteral("nextPrev|%1|%2|%3|%4")
                            .arg(flag(previousHover), flag(nextHover), number(ratio),
                                 QString::number(disabledSide));
    return cachedOr(key, noCache, [&] {
        const int px200 = scaledPx(200);
        QImage image = canvas(QSize(toDevice(px200, ratio), toDevice(px40, ratio)), ratio);
        if (image.isNull())
            return QPixmap();
        QPainter painter;
        begin(painter, image);
        const QRect previous(0, 0, px100, px40);
        const QRect next(px100, 0, px100, px40);
        const bool previousDisabled = disabledSide == PreviousDisabled;
        const bool nextDisabled = disabledSide == NextDisabled;
        drawArrowHalf(painter, previous, previousDisabled, previousHover);
        drawArrowHalf(painter, next, nextDisabled, nextHover);

        const QRect whole(0, 0, px200, px40);
        const int radius = px1 + cornerRadius;
        QPainterPath outline;
        outline.addRoundedRect(whole, radius, radius);
        painter.setClipPath(outline);
        painter.setPen(Qt::darkGray);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(whole, radius, radius);
        painter.drawLine(QPointF(px100 + 0.5, 0), QPointF(px100 + 0.5, px40));

        QFont font(QStringLiteral("Arial"));
        if (px20 > 0)
            font.setPixelSize(px20);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        drawArrowText(painter, previous, previousDisabled, QStringLiteral("<"));
        drawArrowText(painter, next, nextDisabled, QStringLiteral(">"));
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::audioWavePixmap(const QVector<int> &levels, const QSize &size,
                                     const QColor &color, int playedCount)
{
    const int count = levels.size();
    const int height = size.height() + (size.height() % 2 != 0 ? 1 : 0);
    const QSize pictureSize(px3 * (count / 2), height);
    if (count < 2 || pictureSize.isEmpty())
        return QPixmap();
    QImage image = canvas(pictureSize);
    QPainter painter;
    begin(painter, image, false);
    painter.setPen(QPen(color, px1));
    const int middle = height / 2;
    for (int k = 0; 2 * k < count - 1; ++k) {
        const double percent = levels.at(2 * k + 1) * 100.0 / 128.0;
        const double halfLength = height * 0.5 * percent / 100.0;
        const int x = k * px3;
        painter.setOpacity(2 * k < playedCount ? 1.0 : 0.4);
        painter.drawLine(QLineF(x, middle - halfLength, x, middle + halfLength));
        painter.drawLine(QLineF(x + px1, middle - halfLength, x + px1, middle + halfLength));
    }
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap PixmapUtils::svgIcon(const QString &path, const QSize &size, bool noCache, double ratio)
{
    if (!usableRatio(ratio))
        return QPixmap();
    const QString key = QStringLiteral("icon-%1|%2|%3").arg(path, sizeKey(size), number(ratio));
    return cachedOr(key, noCache, [&] {
        QSvgRenderer renderer;
        if (!openSvg(renderer, path))
            return QPixmap();
        const QSize device = toDevice(followViewBox(size, renderer.viewBoxF()), ratio);
        if (device.isEmpty())
            return QPixmap();
        QImage image = canvas(device);
        if (image.isNull())
            return QPixmap();
        QPainter painter(&image);
        // One logical pixel at the right and the bottom stays empty.
        renderer.render(&painter, QRectF(0, 0, device.width() - ratio, device.height() - ratio));
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::svgPixmap(const QString &path, const QSize &size, int svgMargin, bool noCache,
                               double ratio)
{
    if (!usableRatio(ratio) || size.isEmpty())
        return QPixmap();
    const bool roomForMargin = size.width() >= svgMargin && size.height() >= svgMargin;
    const int margin = roomForMargin ? svgMargin : 0;
    const QString key = QStringLiteral("svgpix|%1|%2|%3|%4")
                            .arg(path, sizeKey(size), QString::number(margin), number(ratio));
    return cachedOr(key, noCache, [&] {
        QSvgRenderer renderer;
        if (!openSvg(renderer, path))
            return QPixmap();
        const QSize device = toDevice(size, ratio);
        const QSizeF box(device.width() - margin, device.height() - margin);
        QImage image = canvas(device);
        if (image.isNull() || box.isEmpty())
            return QPixmap();
        QPainter painter;
        begin(painter, image);
        const double left = (device.width() - 1) / 2 - box.width() / 2.0;
        const double top = (device.height() - 1) / 2 - box.height() / 2.0;
        renderer.render(&painter, QRectF(QPointF(left, top), box));
        painter.end();
        return pixmapOf(image, ratio);
    });
}

QPixmap PixmapUtils::svgLogoPixmap(const QString &path, const QSize &size, bool noCache,
                                   double ratio)
{
    if (!usableRatio(ratio) || size.isEmpty())
        return QPixmap();
    const QString key = QStringLiteral("svglpix|%1|%2x%3|%4|%5")
                            .arg(path, QString::number(size.width()),
                                 QString::number(size.height()), number(ratio));
    return cachedOr(key, noCache, [&] {
        QSvgRenderer renderer;
        if (!openSvg(renderer, path))
            return QPixmap();
        // Drawn at twice the size, then halved.
        QImage image = canvas(size * 2);
        if (image.isNull())
            return QPixmap();
        QPainter painter;
        begin(painter, image);
        const QRect whole = image.rect();
        const int disc = int(std::min(whole.width(), whole.height()) * 0.5 * sqrt2 - 1);
        if (disc > 0) {
            const QRect discBox = centred(whole, QSize(disc, disc));
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(discBox);
            const int side = int((disc / 2) * sqrt2);
            const QSize picture = renderer.defaultSize().scaled(side, side, Qt::KeepAspectRatio);
            renderer.render(&painter, centred(discBox, picture));
        }
        painter.end();
        QImage halved = image.scaled(
            QSize(roundHalfAway(whole.width() * 0.5), roundHalfAway(whole.height() * 0.5)),
            Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return pixmapOf(halved, ratio);
    });
}
