#pragma once

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QVector>

#include <array>

class QPainter;

// Draws a clock's text ("01:02:03") as QPainter::drawText(rect, flags, text)
// does, but from glyphs laid out once per pattern of digits (see ClockText):
// a new time of the same pattern is drawn without shaping and laying out its
// text again. Only for texts of digits and colons in a font that shapes them
// one by one (no ligature, no kerning between them, one advance for the ten
// digits); for anything else prepare() says no and nothing is drawn. GUI
// thread only; a clock keeps one.
class ClockGlyphs
{
public:
    // Lays out the pattern of text in the painter's font for rect and flags
    // (the flags of drawText) unless that is the layout held. False when the
    // text cannot be drawn from glyphs.
    bool prepare(QPainter &painter, const QRect &rect, int flags, const QString &text);
    // Draws text, which has the pattern of the last prepare() that said yes,
    // with the painter's pen.
    void draw(QPainter &painter, const QString &text) const;

private:
    // The index of a clock character in m_glyphs, or -1.
    static int slotOf(QChar c);
    bool shapesAlone(const QFont &font);

    // What the layout depends on.
    QFont m_font;
    QRect m_rect;
    int m_flags = 0;
    QString m_pattern;
    bool m_laidOut = false;

    // The layout: the glyphs' positions from the line's top left corner.
    QRawFont m_raw;
    QPointF m_origin;
    QVector<QPointF> m_positions;
    bool m_clip = false;

    // The font whose digits and colon were looked at, and their glyphs.
    QFont m_shapedFont;
    bool m_shapedKnown = false;
    bool m_shapeAlone = false;
    std::array<quint32, 11> m_glyphs {};
};
