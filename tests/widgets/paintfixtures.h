#pragma once

// Small pictures and pixel probes shared by the painter tests.

#include "../common/programfonts.h"
#include "widgets/pixmaptable.h"
#include "widgets/uimetrics.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <functional>

using Painter = std::function<QPixmap()>;
Q_DECLARE_METATYPE(Painter)

namespace PaintFixtures {

// A pixmap of one colour.
inline QPixmap solid(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// A square of one colour with a border of another.
inline QPixmap framed(int side, int border, const QColor &inside, const QColor &edge)
{
    QPixmap pixmap(side, side);
    pixmap.fill(edge);
    QPainter painter(&pixmap);
    painter.fillRect(border, border, side - 2 * border, side - 2 * border, inside);
    return pixmap;
}

inline QColor at(const QPixmap &pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}

inline bool same(const QColor &a, const QColor &b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

// The bounding box of the pixels that match (all pixels with some alpha by
// default).
inline QRect inkBox(const QImage &image, const std::function<bool(const QColor &)> &match = nullptr)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (match ? match(c) : c.alpha() > 0)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

// The program's own fonts, as start-up registers them.
inline void registerFonts()
{
    ProgramFonts::registerFonts({"OpenSans-Regular"});
}

// Draws with painter: the picture drawn is the one stored under key, and a
// second call hands out that same picture.
inline void verifyStoredUnder(const Painter &painter, const QString &key)
{
    const QPixmap drawn = painter();
    QVERIFY(!drawn.isNull());
    QPixmap stored;
    QVERIFY2(PixmapTable::find(key, stored), qPrintable(key));
    QCOMPARE(stored.cacheKey(), drawn.cacheKey());
    QCOMPARE(painter().cacheKey(), drawn.cacheKey());
}

inline bool isCached(const QString &key)
{
    QPixmap found;
    return PixmapTable::find(key, found);
}

inline void useMetrics(int base, int scale = 100)
{
    baseFontPixelSize = base;
    buildUiMetrics(scale);
}

} // namespace PaintFixtures
