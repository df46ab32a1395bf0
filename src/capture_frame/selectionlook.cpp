#include "capture_frame/selectionlook.h"

#include "widgets/uimetrics.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QVector>

#include <algorithm>

namespace {

const QColor kShade(0, 0, 0, 100);
const QColor kLabelBox(0, 0, 0, 155);
const QString kLabelFont = QStringLiteral("Arial");

} // namespace

QVector<QRect> SelectionLook::shadeRects(const QSize &size, const QRect &o)
{
    const int w = size.width();
    const int h = size.height();
    return {QRect(QPoint(0, 0), QPoint(w - 1, o.top() - 1)),
            QRect(QPoint(0, o.bottom() + 1), QPoint(w - 1, h - 1)),
            QRect(QPoint(0, o.top()), QPoint(o.left() - 1, o.bottom())),
            QRect(QPoint(o.right() + 1, o.top()), QPoint(w - 1, o.bottom()))};
}

namespace {

QFont labelFont(double scale)
{
    QFont font(kLabelFont);
    font.setPixelSize(std::max(1, int(px15 * scale)));
    return font;
}

} // namespace

void SelectionLook::paintShade(QPainter *painter, const QSize &size, const QRect &o)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(kShade);
    for (const QRect &r : shadeRects(size, o.isNull() ? QRect(0, 0, 0, 0) : o))
        if (r.isValid())
            painter->drawRect(r);
    painter->restore();
}

void SelectionLook::paintBorder(QPainter *painter, const QRect &o)
{
    painter->save();
    painter->setBrush(Qt::NoBrush);
    QPen pen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->drawRect(QRectF(o.left() - 0.5, o.top() - 0.5, o.width() + 1, o.height() + 1));
    pen.setColor(Qt::black);
    painter->setPen(pen);
    painter->drawRect(QRectF(o.left() - 1.5, o.top() - 1.5, o.width() + 3, o.height() + 3));
    painter->restore();
}

void SelectionLook::paintHandles(QPainter *painter, const QRect &o)
{
    paintBorder(painter, o);
    const int s = px9;
    const int h = (s - 1) / 2;
    const int midX = qRound((o.left() + o.right()) / 2.0);
    const int midY = qRound((o.top() + o.bottom()) / 2.0);
    const QPoint centres[]
        = {o.topLeft(),      o.topRight(),      o.bottomLeft(),  o.bottomRight(),
           {o.left(), midY}, {o.right(), midY}, {midX, o.top()}, {midX, o.bottom()}};
    painter->save();
    painter->setPen(QPen(Qt::white, 0.87, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::black);
    for (const QPoint &c : centres)
        painter->drawRect(QRect(c.x() - h, c.y() - h, s, s));
    painter->restore();
}

QRect SelectionLook::labelTextRect(const QPoint &point, const QString &text, double scale)
{
    QRect r = QFontMetrics(labelFont(scale)).boundingRect(text);
    r.moveTopLeft(point);
    return r;
}

void SelectionLook::drawLabel(QPainter *painter, const QPoint &point, const QString &text,
                              double scale)
{
    const QRect t = labelTextRect(point, text, scale);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kLabelBox);
    painter->drawRoundedRect(t.adjusted(0, 0, 10, 2), px3, px3);
    painter->setFont(labelFont(scale));
    painter->setPen(Qt::white);
    painter->drawText(t.translated(5, 1), Qt::AlignCenter, text);
    painter->restore();
}

QRect SelectionLook::sizeLabelRect(const QSize &size, const QPoint &point, double scale)
{
    const QString text = QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    QRect box = labelTextRect(QPoint(0, 0), text, scale).adjusted(0, 0, 10, 2);
    box.moveLeft(point.x() - 3);
    box.moveBottom(point.y() - 7);
    return box;
}

QRect SelectionLook::hintArea(const QPoint &pointer, const QString &text, double scale)
{
    const QPoint labelAt = pointer + QPoint(qRound(25 * scale), qRound(-25 * scale));
    return labelTextRect(labelAt, text, scale).adjusted(0, 0, 10, 2);
}

QPoint SelectionLook::crosshairShift(const QRect &selection, const QPoint &pointer)
{
    const QPoint corners[] = {selection.topLeft(), selection.topRight(), selection.bottomRight(),
                              selection.bottomLeft()};
    const QPoint shifts[] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if ((corners[i] - pointer).manhattanLength() < (corners[best] - pointer).manhattanLength())
            best = i;
    return shifts[best];
}

QImage SelectionLook::frameImage(const QSize &size, const std::function<void(QPainter *)> &paint)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter);
    painter.end();
    return pixmap.toImage();
}

void SelectionLook::paintCrosshair(QPainter *painter, const QSize &side, const QPoint &shift)
{
    painter->setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QPoint c = QPoint(qRound(side.width() / 2.0), qRound(side.height() / 2.0)) + shift;
    const int arm = side.width() / 2;
    painter->drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
    painter->drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
}

QImage SelectionLook::invertedCrosshair(const QPixmap &frozen, const QRect &r, const QPoint &shift)
{
    QPixmap cross(r.size());
    cross.fill(Qt::black);
    {
        QPainter painter(&cross);
        paintCrosshair(&painter, r.size(), shift);
    }
    QPixmap picture(r.size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setClipRegion(QRegion(cross.createMaskFromColor(Qt::black, Qt::MaskInColor)));
        const double dpr = frozen.devicePixelRatio();
        const QRect source(qRound(r.x() * dpr), qRound(r.y() * dpr), qRound(r.width() * dpr),
                           qRound(r.height() * dpr));
        painter.drawPixmap(QRect(QPoint(0, 0), r.size()), frozen, source);
    }
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                line[x] = qRgb(255 - qRed(line[x]), 255 - qGreen(line[x]), 255 - qBlue(line[x]));
    }
    return image;
}
