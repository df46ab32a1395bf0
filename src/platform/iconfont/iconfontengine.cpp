#include "iconfontengine.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

IconFontEngine::IconFontEngine(const QString &family, int character, const QColor &color)
    : m_family(family)
    , m_color(color)
{
    const char32_t code = char32_t(character);
    m_text = QString::fromUcs4(&code, 1);
}

void IconFontEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    const int pixelSize = int(std::lround(std::min(rect.width(), rect.height()) * glyphScale));
    if (m_family.isEmpty() || pixelSize <= 0)
        return;
    QFont font(m_family);
    font.setPixelSize(pixelSize);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    painter->setPen(m_color);
    painter->drawText(rect, Qt::AlignCenter, m_text);
    painter->restore();
}

QPixmap IconFontEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (size.isEmpty())
        return QPixmap();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine *IconFontEngine::clone() const
{
    return new IconFontEngine(*this);
}

QString IconFontEngine::key() const
{
    return QStringLiteral("IconFontEngine");
}
