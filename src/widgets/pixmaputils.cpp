#include "pixmaputils.h"

#include "widgets/pixmappainting.h"
#include "widgets/uimetrics.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QtDebug>

#include <algorithm>

using namespace PixmapPainting;

namespace {

const QString iconFontFamily = QStringLiteral("Fontello");

// The picture of a logo: transparent, with a white disc over the whole
// picture when asked; returns the box left for the logo itself.
QRect logoBase(QPainter &painter, const QSize &size, bool whiteDisc)
{
    const QRect whole(QPoint(0, 0), size);
    if (!whiteDisc)
        return whole;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(whole);
    return centred(whole, PixmapUtils::discInnerSize(size));
}

QPixmap roundLogoOf(const QString &key, const QPixmap &source, const QSize &size, bool whiteDisc,
                    bool noCache, bool scaled)
{
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(size);
        QPainter painter;
        begin(painter, image);
        const QRect inner = logoBase(painter, size, whiteDisc);
        const QPixmap picture = scaled
            ? source.scaled(inner.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : source;
        const QRect box = scaled ? inner : centred(QRect(QPoint(0, 0), size), source.size());
        QPainterPath clip;
        clip.addEllipse(box);
        painter.setClipPath(clip);
        painter.drawPixmap(box, picture);
        painter.end();
        return pixmapOf(image);
    });
}

QPixmap colorizedOf(const QString &key, const QPixmap &source, const QSize &size,
                    const QColor &color, const QSize *tabRadius, bool noCache,
                    const QMargins &margins = QMargins())
{
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(size);
        QPainter painter;
        begin(painter, image);
        const QRect whole(QPoint(0, 0), size);
        const QRect disc = whole.marginsRemoved(margins);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        if (tabRadius) {
            painter.drawRect(0, 0, size.width() / 2, size.height());
            painter.drawRoundedRect(whole, tabRadius->width(), tabRadius->height(),
                                    Qt::AbsoluteSize);
        } else if (disc.isValid()) {
            painter.drawEllipse(disc);
        }
        painter.drawPixmap(centred(disc.isValid() ? disc : whole, source.size()), source);
        painter.end();
        return pixmapOf(image);
    });
}

bool paintable(const QPixmap &source, const QSize &size)
{
    return !source.isNull() && !size.isEmpty();
}

// The character that starts at position as the reader sees it: a letter with
// its combining marks, or an emoji made of several code units.
QString firstCharacter(const QString &text, int position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    const int end = finder.toNextBoundary();
    return text.mid(position, end < 0 ? 1 : end - position);
}

} // namespace

QString PixmapUtils::initials(const QString &name)
{
    const QString simple = QString(name).replace(QLatin1Char('-'), QLatin1Char(' ')).simplified();
    if (simple.isEmpty())
        return QStringLiteral("?");
    QString letters = firstCharacter(simple, 0);
    const int space = simple.indexOf(QLatin1Char(' '));
    if (space >= 0)
        letters += firstCharacter(simple, space + 1);
    return letters.toUpper();
}

QSize PixmapUtils::discInnerSize(const QSize &size)
{
    int width = roundHalfAway(size.width() * 0.95);
    int height = roundHalfAway(size.height() * 0.95);
    if ((size.width() - width) % 2 != 0) {
        ++width;
        ++height;
    }
    return QSize(width, height);
}

QPixmap PixmapUtils::roundLogo(const QPixmap &source, const QSize &size, bool whiteDisc,
                               bool noCache)
{
    if (!paintable(source, size))
        return QPixmap();
    const QString key
        = QStringLiteral("rlogo|%1|%2|%3").arg(sourceKey(source), sizeKey(size), flag(whiteDisc));
    return roundLogoOf(key, source, size, whiteDisc, noCache, true);
}

QPixmap PixmapUtils::roundLogoUnscaled(const QPixmap &source, const QSize &size, bool whiteDisc,
                                       bool noCache)
{
    if (!paintable(source, size))
        return QPixmap();
    const QString key
        = QStringLiteral("rlogons|%1|%2|%3").arg(sourceKey(source), sizeKey(size), flag(whiteDisc));
    return roundLogoOf(key, source, size, whiteDisc, noCache, false);
}

QPixmap PixmapUtils::lettersLogo(const QString &text, const QColor &letterColor,
                                 const QColor &discColor, const QSize &size, bool whiteDisc,
                                 bool noCache, int fontSizeAddend, const QString &fontFamily)
{
    if (size.isEmpty())
        return QPixmap();
    const QString key
        = QStringLiteral("ilogo|%1|%2|%3|%4|%5")
              .arg(text, argb(letterColor), argb(discColor), sizeKey(size), flag(whiteDisc));
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(size);
        QPainter painter;
        begin(painter, image);
        const QRect box = logoBase(painter, size, whiteDisc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(discColor);
        painter.drawEllipse(box);
        const int pixelSize = int((fontSizeAddend + box.height()) * 0.4);
        if (pixelSize > 0) {
            QFont font(fontFamily);
            font.setPixelSize(pixelSize);
            painter.setFont(font);
            painter.setPen(letterColor);
            painter.drawText(box, Qt::AlignCenter, text);
        }
        painter.end();
        return pixmapOf(image);
    });
}

QPixmap PixmapUtils::initialsLogo(const QString &name, const QColor &letterColor,
                                  const QColor &discColor, const QSize &size, bool whiteDisc,
                                  bool noCache, int fontSizeAddend, const QString &fontFamily)
{
    return lettersLogo(initials(name), letterColor, discColor, size, whiteDisc, noCache,
                       fontSizeAddend, fontFamily);
}

QPixmap PixmapUtils::iconFontLogo(int glyph, const QColor &letterColor, bool whiteDisc,
                                  const QColor &discColor, int fontSizeAddend)
{
    const QString text(QChar(ushort(glyph & 0xffff)));
    return initialsLogo(text, letterColor, discColor, QSize(iconLogoSize, iconLogoSize), whiteDisc,
                        false, fontSizeAddend, iconFontFamily);
}

QPixmap PixmapUtils::colorizedLogo(const QPixmap &source, const QSize &size, const QColor &color,
                                   bool noCache)
{
    if (!paintable(source, size))
        return QPixmap();
    const QString key
        = QStringLiteral("hlogo|%1|%2|%3").arg(sourceKey(source), sizeKey(size), rgb(color));
    return colorizedOf(key, source, size, color, nullptr, noCache);
}

QPixmap PixmapUtils::colorizedLogo(const QPixmap &source, const QSize &size, const QColor &color,
                                   const QMargins &margins, bool noCache)
{
    if (!paintable(source, size))
        return QPixmap();
    const QString key = QStringLiteral("hlogom|%1|%2|%3|%4,%5,%6,%7")
                            .arg(sourceKey(source), sizeKey(size), rgb(color))
                            .arg(margins.left())
                            .arg(margins.top())
                            .arg(margins.right())
                            .arg(margins.bottom());
    return colorizedOf(key, source, size, color, nullptr, noCache, margins);
}

QPixmap PixmapUtils::colorizedTabLogo(const QPixmap &source, const QSize &size, const QColor &color,
                                      const QSize &radius, bool noCache)
{
    if (!paintable(source, size))
        return QPixmap();
    const QString key
        = QStringLiteral("hlogo|%1|%2|%3").arg(sourceKey(source), sizeKey(size), rgb(color));
    return colorizedOf(key, source, size, color, &radius, noCache);
}

QPixmap PixmapUtils::notificationLogo(const QPixmap &source, const QSize &logoSize,
                                      const QString &text, const QSize &counterBadgeSize,
                                      const QColor &counterTextColor, const QColor &badgeFillColor,
                                      const QColor &ringColor, bool noCache)
{
    if (!paintable(source, logoSize) || counterBadgeSize.isEmpty())
        return QPixmap();
    const QString key = QStringLiteral("nlogo|%1|%2|%3|%4|%5")
                            .arg(sourceKey(source), sizeKey(logoSize), text, argb(badgeFillColor),
                                 argb(counterTextColor));
    return cachedOr(key, noCache, [&] {
        const QRect logo(QPoint(0, 0), logoSize);
        QRect badge = centred(logo, counterBadgeSize);
        // From the logo's centre to the 45 degree point of its circle.
        const int d = int(logoSize.height() / 2.828427124);
        const QRect bounds = logo.united(badge.translated(-d, d)).united(badge.translated(d, -d));

        QImage image = canvas(bounds.size());
        QPainter painter;
        begin(painter, image);
        const QRect area(QPoint(0, 0), bounds.size());
        painter.drawPixmap(centred(area, logoSize),
                           source.scaled(logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        badge.moveBottomRight(QPoint(area.right() - px2, area.bottom() - px2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ringColor);
        painter.drawEllipse(badge.adjusted(-px1, -px1, px1, px1));
        painter.setBrush(badgeFillColor);
        painter.drawEllipse(badge);

        QFont font = painter.font();
        font.setStyleStrategy(QFont::PreferAntialias);
        qDebug() << "PixmapUtils::notificationLogo font" << font;
        const int pixelSize = badge.height() * 7 / 10;
        if (pixelSize > 0 && !text.isEmpty()) {
            font.setPixelSize(pixelSize);
            font.setWeight(QFont::Black);
            const QSize textSize = QFontMetrics(font).boundingRect(text).size();
            QRectF textBox(badge.left() + badge.width() * 0.5 - textSize.width() * 0.5,
                           badge.top() + badge.height() * 0.5 - textSize.height() * 0.5,
                           textSize.width(), textSize.height());
            if (text.size() > 1)
                textBox.translate(0, -px1);
            painter.setFont(font);
            painter.setPen(counterTextColor);
            painter.drawText(textBox, Qt::AlignCenter, text);
        }
        painter.end();
        return pixmapOf(image);
    });
}

QPixmap PixmapUtils::onlineLogo(const QPixmap &source, const QSize &size, const QColor &dotColor,
                                bool noCache)
{
    if (!paintable(source, size))
        return QPixmap();
    const QString key = QStringLiteral("onlineLogo|%1|%2|%3")
                            .arg(sourceKey(source), sizeKey(size), rgb(dotColor));
    return cachedOr(key, noCache, [&] {
        QImage image = canvas(size);
        QPainter painter;
        begin(painter, image);
        painter.drawPixmap(QRect(QPoint(0, 0), size),
                           source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        QRect dot(0, 0, onlineDotSize, onlineDotSize);
        dot.moveBottomRight(QPoint(size.width() - 2, size.height() - 2));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(dotColor);
        painter.drawEllipse(dot);
        painter.end();
        return pixmapOf(image);
    });
}

QPixmap PixmapUtils::storeAvatar(const QString &id, unsigned number, const QPixmap &pixmap)
{
    const QString key = QStringLiteral("avtcst|%1|%2").arg(id, QString::number(number));
    QPixmap hit = cached(key);
    if (!hit.isNull())
        return hit;
    keep(key, pixmap, false);
    return QPixmap();
}

QPixmap PixmapUtils::cachedAvatar(const QString &id, unsigned number)
{
    return cached(QStringLiteral("avtcst|%1|%2").arg(id, QString::number(number)));
}

QPixmap PixmapUtils::sampleGlyphLogo()
{
    return initialsLogo(QString(QChar(0xf097)), Qt::white, QColor(0x47, 0xa9, 0xe9),
                        QSize(iconLogoSize, iconLogoSize), true, false, px15, iconFontFamily);
}

void PixmapUtils::exportGlyphLogos()
{
    static const int glyphs[] = {0xf10c, 0xf192, 0xf096, 0xe80f, 0xe807, 0xe845, 0xe837, 0xe836};
    int number = 0;
    for (const int glyph : glyphs) {
        const QString file = QStringLiteral("%1.png").arg(++number);
        if (!iconFontLogo(glyph, Qt::black, false, Qt::transparent, 100).save(file))
            qWarning() << "PixmapUtils::exportGlyphLogos could not write" << file;
    }
}
