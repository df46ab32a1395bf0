#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

// Draws one glyph of an icon font, centred in the requested rectangle at nine
// tenths of its smaller side. Paints nothing without a font family.
class IconFontEngine : public QIconEngine
{
public:
    // The share of the icon's side that the glyph's pixel size takes.
    static constexpr double glyphScale = 0.9;

    IconFontEngine(const QString &family, int character, const QColor &color);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    QString m_family;
    QString m_text;
    QColor m_color;
};
