#include "widgets/clockglyphs.h"

#include "widgets/clocktext.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace {

// What drawText may be asked besides the alignment for the texts drawn
// here (no mnemonic can show: the texts hold no '&').
constexpr int kPlainFlags = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask
    | Qt::TextForceLeftToRight | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextShowMnemonic
    | Qt::TextHideMnemonic;

// The line drawText lays its text out in, unwrapped.
constexpr qreal kUnwrapped = 0x01000000;

// The glyph run of text as drawText lays out one unwrapped line of it at
// 0, 0; false when the line takes more than one run.
bool layOut(const QString &text, const QFont &font, QGlyphRun &run)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(kUnwrapped);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || line.textLength() != text.size())
        return false;
    run = runs.first();
    return run.glyphIndexes().size() == text.size()
        && run.positions().size() == run.glyphIndexes().size();
}

} // namespace

int ClockGlyphs::slotOf(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    return c == QLatin1Char(':') ? 10 : -1;
}

bool ClockGlyphs::shapesAlone(const QFont &font)
{
    if (m_shapedKnown && m_shapedFont == font)
        return m_shapeAlone;
    m_shapedFont = font;
    m_shapedKnown = true;
    m_shapeAlone = false;
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    // Every digit after every digit, and every digit beside a colon: each
    // character must take one glyph of its own and advance the same
    // wherever it stands.
    QString probe;
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b)
            probe += QChar('0' + a) + QString(QChar('0' + b));
    }
    for (int d = 0; d < 10; ++d)
        probe += QLatin1Char(':') + QString(QChar('0' + d));
    probe += QLatin1Char(':');
    QGlyphRun run;
    if (!layOut(probe, font, run))
        return false;
    const QVector<quint32> glyphs = run.glyphIndexes();
    const QVector<QPointF> positions = run.positions();
    std::array<bool, 11> seen {};
    std::array<qreal, 11> advance {};
    for (int i = 0; i < probe.size(); ++i) {
        const int slot = slotOf(probe.at(i));
        if (positions.at(i).y() != positions.first().y())
            return false;
        const bool last = i + 1 == probe.size();
        const qreal step = last ? 0 : positions.at(i + 1).x() - positions.at(i).x();
        if (!seen[slot]) {
            seen[slot] = true;
            m_glyphs[slot] = glyphs.at(i);
            advance[slot] = step;
        } else if (m_glyphs[slot] != glyphs.at(i) || (!last && advance[slot] != step)) {
            return false;
        }
    }
    for (int d = 1; d < 10; ++d) {
        if (advance[d] != advance[0])
            return false;
    }
    m_shapeAlone = true;
    return true;
}

bool ClockGlyphs::prepare(QPainter &painter, const QRect &rect, int flags, const QString &text)
{
    if (text.isEmpty() || (flags & ~kPlainFlags) || (flags & Qt::AlignJustify)
        || painter.worldTransform().type() > QTransform::TxTranslate)
        return false;
    for (const QChar c : text) {
        if (slotOf(c) < 0)
            return false;
    }
    const QFont font = painter.font();
    if (!shapesAlone(font))
        return false;
    const QString pattern = ClockText::pattern(text);
    if (m_laidOut && m_font == font && m_rect == rect && m_flags == flags && m_pattern == pattern)
        return true;
    m_laidOut = false;
    QGlyphRun run;
    if (!layOut(pattern, font, run))
        return false;
    m_raw = run.rawFont();
    m_positions = run.positions();
    // Where drawText puts the line, and whether it clips it.
    const QRectF bounds = painter.boundingRect(QRectF(rect), flags, pattern);
    m_origin = bounds.topLeft();
    m_clip = !(flags & Qt::TextDontClip) && !QRectF(rect).contains(bounds);
    m_font = font;
    m_rect = rect;
    m_flags = flags;
    m_pattern = pattern;
    m_laidOut = true;
    return true;
}

void ClockGlyphs::draw(QPainter &painter, const QString &text) const
{
    QVector<quint32> glyphs(text.size());
    for (int i = 0; i < text.size(); ++i)
        glyphs[i] = m_glyphs[slotOf(text.at(i))];
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(m_positions);
    if (m_clip) {
        painter.save();
        painter.setClipRect(m_rect, Qt::IntersectClip);
    }
    painter.drawGlyphRun(m_origin, run);
    if (m_clip)
        painter.restore();
}
