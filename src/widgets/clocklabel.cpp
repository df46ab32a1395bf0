#include "widgets/clocklabel.h"

#include "widgets/clocktext.h"

ClockLabel::ClockLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

ClockLabel::ClockLabel(QWidget *parent)
    : QLabel(parent)
{ }

bool ClockLabel::HintKey::operator==(const HintKey &other) const
{
    return measurable == other.measurable && pattern == other.pattern && font == other.font
        && margins == other.margins && margin == other.margin && indent == other.indent
        && alignment == other.alignment && frameWidth == other.frameWidth;
}

bool ClockLabel::digitsShareOneWidth() const
{
    if (!m_digitsKnown || !(m_digitsFont == font())) {
        m_digitsFont = font();
        m_digitsShare = ClockText::digitsShareOneWidth(m_digitsFont);
        m_digitsKnown = true;
    }
    return m_digitsShare;
}

ClockLabel::HintKey ClockLabel::hintKey() const
{
    HintKey key;
    if (textFormat() == Qt::RichText || wordWrap() || !pixmap(Qt::ReturnByValue).isNull()
        || !digitsShareOneWidth())
        return key;
    key.measurable = true;
    key.pattern = ClockText::pattern(text());
    key.font = font();
    key.margins = contentsMargins();
    key.margin = margin();
    key.indent = indent();
    key.alignment = int(alignment());
    key.frameWidth = frameWidth();
    return key;
}

QSize ClockLabel::sizeHint() const
{
    ensurePolished(); // the style sheet may set the font
    const HintKey key = hintKey();
    if (!key.measurable || !(key == m_key)) {
        m_hint = QLabel::sizeHint();
        m_minimumHint = QLabel::minimumSizeHint();
        m_key = key;
    }
    return m_hint;
}

QSize ClockLabel::minimumSizeHint() const
{
    sizeHint();
    return m_minimumHint;
}
