#include "recording/clickripple.h"

#include "core/globals.h"
#include "core/globals_tables.h"
#include "core/settings.h"
#include "widgets/uimetrics.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QVector>

#include <cmath>
#include <mutex>

// Exported by QtWidgets without a public header; the blur of its graphics
// effects.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality,
                                bool alphaOnly, int transposed = 0);

namespace {

using RippleTable = QHash<int, QVector<QPixmap>>;

RippleTable &table()
{
    return Globals::instance().tables().rippleFrames.frames;
}

std::once_flag &builtFlag()
{
    return Globals::instance().tables().rippleFrames.built;
}

QImage ringImage(int side, int index, int count)
{
    QImage ring(side, side, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    const double x = double(index) / count * M_PI * 0.5;
    {
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        const QColor color(255, 0, 0, int(255 * std::cos(x)));
        painter.setPen(QPen(QBrush(color), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const double radius = 0.9 * side * 0.5 * std::sin(x);
        painter.drawEllipse(
            QRectF(side * 0.5 - radius, side * 0.5 - radius, 2 * radius, 2 * radius));
    }
    QImage blurred(side, side, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QPainter painter(&blurred);
        qt_blurImage(&painter, ring, 5.0, true, false);
    }
    return blurred;
}

// Age in frame periods, single precision like the look-ups of the recorders.
float periods(int fps, qint64 ageMs)
{
    return float(ageMs) / (1000.0f / float(fps));
}

} // namespace

int rippleSide()
{
    // The interface metric of 96 pixels, without the start-up scale.
    return int(float(scaledPx(96)) / float(interfaceScale));
}

void clickRippleFrames()
{
    std::call_once(builtFlag(), [] {
        const int side = rippleSide();
        RippleTable &frames = table();
        for (int fps : Settings::videorecFpsChoices()) {
            const int count = fps / 2;
            QVector<QPixmap> images;
            images.reserve(count);
            for (int i = 1; i <= count; ++i)
                images.append(QPixmap::fromImage(ringImage(side, i, count)));
            frames.insert(fps, images);
        }
    });
}

QPixmap rippleFrame(int fps, qint64 ageMs)
{
    if (fps <= 0)
        return {};
    const RippleTable &frames = table();
    const auto it = frames.constFind(fps);
    if (it == frames.constEnd())
        return {};
    const float k = periods(fps, ageMs);
    if (k < 0 || k >= float(it->size()))
        return {};
    return it->at(int(k));
}

bool isRippleFinished(int fps, qint64 ageMs)
{
    if (fps <= 0)
        return true;
    const RippleTable &frames = table();
    const auto it = frames.constFind(fps);
    const int length = it == frames.constEnd() ? 0 : it->size();
    return periods(fps, ageMs) >= float(length);
}
