#pragma once

#include <QChar>
#include <QColor>
#include <QMargins>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// Painters of the small pictures of the interface: logos, letter logos,
// rounded pictures, icon-font glyphs, SVG renderings and controls.
//
// Every painter but audioWavePixmap keeps its results in the shared pixmap
// table (PixmapTable) under a key naming the painter and the inputs that
// change the picture: it looks the key up first and returns a hit unchanged;
// on a miss it draws and, unless noCache, stores the result under the key.
// Inputs that are not in a key do not split the cache. Invalid inputs (a null
// source, an empty size, a device pixel ratio of 0) give a null pixmap.
// GUI thread only.
class PixmapUtils
{
public:
    // Corner sets: a set bit keeps that corner round; 0 is a plain rectangle.
    enum RoundedCorner {
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 4,
        BottomRight = 8,
        AllCorners = 15
    };

    // The two-part arrow button with one half disabled.
    enum DisabledSide { PreviousDisabled = 1, NextDisabled = 2 };

    PixmapUtils() = delete;

    // Logos (device pixels, ratio 1).

    // The one or two upper-case letters of a letter logo; "?" for a name
    // without letters.
    static QString initials(const QString &name);
    // The area left inside a white disc of that size.
    static QSize discInnerSize(const QSize &size);

    static QPixmap roundLogo(const QPixmap &source, const QSize &size, bool whiteDisc = false,
                             bool noCache = false);
    static QPixmap roundLogoUnscaled(const QPixmap &source, const QSize &size,
                                     bool whiteDisc = false, bool noCache = false);
    static QPixmap lettersLogo(const QString &text, const QColor &letterColor,
                               const QColor &discColor, const QSize &size, bool whiteDisc = false,
                               bool noCache = false, int fontSizeAddend = 0,
                               const QString &fontFamily = QString());
    static QPixmap initialsLogo(const QString &name, const QColor &letterColor,
                                const QColor &discColor, const QSize &size, bool whiteDisc = false,
                                bool noCache = false, int fontSizeAddend = 0,
                                const QString &fontFamily = QString());
    // A glyph of the program's icon font (the low 16 bits of glyph) on a disc.
    static QPixmap iconFontLogo(int glyph, const QColor &letterColor, bool whiteDisc,
                                const QColor &discColor, int fontSizeAddend = 0);
    static QPixmap colorizedLogo(const QPixmap &source, const QSize &size, const QColor &color,
                                 bool noCache = false);
    // As colorizedLogo, with the disc kept margins inside the picture.
    static QPixmap colorizedLogo(const QPixmap &source, const QSize &size, const QColor &color,
                                 const QMargins &margins, bool noCache = false);
    static QPixmap colorizedTabLogo(const QPixmap &source, const QSize &size, const QColor &color,
                                    const QSize &radius, bool noCache = false);
    static QPixmap notificationLogo(const QPixmap &source, const QSize &logoSize,
                                    const QString &text, const QSize &counterBadgeSize,
                                    const QColor &counterTextColor, const QColor &badgeFillColor,
                                    const QColor &ringColor, bool noCache = false);
    static QPixmap onlineLogo(const QPixmap &source, const QSize &size, const QColor &dotColor,
                              bool noCache = false);
    // Stores pixmap under (id, number) unless something is stored there
    // already, which it then returns; returns a null pixmap after storing.
    static QPixmap storeAvatar(const QString &id, unsigned number, const QPixmap &pixmap);
    static QPixmap cachedAvatar(const QString &id, unsigned number);
    static QPixmap sampleGlyphLogo();
    // Saves eight glyph logos as "1.png" to "8.png" in the working folder.
    static void exportGlyphLogos();

    // Rounded pictures (logical sizes, results carry the ratio).

    static QSize scaledSize(const QSize &size, double factor);
    // Fits a picture of the nominal size, scaled by the interface scale,
    // between minimum and maximum: returns the picture's size and writes the
    // box around it to outer.
    static QSize boundedSize(QSize &outer, const QSize &nominal, const QSize &minimum,
                             const QSize &maximum);
    static QPainterPath roundedCornersPath(const QRect &rect, int radius, int corners);
    // Without antialiasing the corners are cut as a clip without render
    // hints cuts them, pixel for pixel.
    static QPixmap roundedCornersPixmap(const QPixmap &source, const QSize &size, int radius,
                                        const QColor &background, bool noCache = false,
                                        double ratio = 1.0, bool antialiased = true);
    static QPixmap roundedRectPixmap(const QPixmap &source, const QSize &size, int radius,
                                     bool hover, const QColor &fill, double ratio = 1.0,
                                     bool noCache = false);
    static QPixmap roundedRectPixmapNoMargin(const QPixmap &source, const QSize &size, int radius,
                                             bool hover, const QColor &fill, double ratio = 1.0,
                                             bool noCache = false);
    static QPixmap videoThumbnailPixmap(const QPixmap &source, const QSize &size, int radius,
                                        bool hover, bool playIcon, double ratio, const QColor &fill,
                                        bool noCache = false);
    static QPixmap avatarPixmap(const QPixmap &source, const QSize &minimum, const QSize &maximum,
                                int radius, int corners, double ratio, const QColor &background,
                                bool noCache = false);

    // Glyphs, SVG renderings and controls.

    // The source turned clockwise by angle degrees about its centre.
    static QPixmap rotatedPixmap(const QPixmap &source, bool smooth, bool noCache, double angle);
    static QPixmap spinnerFrame(const QSize &size, int angle, bool noCache = false,
                                double ratio = 1.0);
    // A Font Awesome glyph of size logical pixels with margins around it.
    static QPixmap iconFontPixmap(int glyph, int size, const QColor &color,
                                  const QMargins &margins = QMargins(), bool noCache = false,
                                  double ratio = 1.0);
    // The bug glyph turned by angle; tag names the colour in the key.
    static QPixmap rotatedIconFontPixmap(QChar tag, const QSize &size, const QColor &color,
                                         int angle, bool noCache = false, double ratio = 1.0);
    static QPixmap trimIcon(const QSize &size, bool squareRight, const QColor &color,
                            bool noCache = false);
    static QPixmap nextPrevArrow(bool previousHover, bool nextHover, int disabledSide,
                                 bool noCache = false, double ratio = 1.0);
    // Level bars of a voice message (levels 0 to 128, the second of each
    // pair is drawn); the first playedCount values are opaque. Not cached.
    static QPixmap audioWavePixmap(const QVector<int> &levels, const QSize &size,
                                   const QColor &color, int playedCount);
    // An SVG picture; a width or height of -1 follows the view box.
    static QPixmap svgIcon(const QString &path, const QSize &size, bool noCache = false,
                           double ratio = 1.0);
    static QPixmap svgPixmap(const QString &path, const QSize &size, int svgMargin,
                             bool noCache = false, double ratio = 1.0);
    // An SVG picture on a white disc.
    static QPixmap svgLogoPixmap(const QString &path, const QSize &size, bool noCache = false,
                                 double ratio = 1.0);
};
