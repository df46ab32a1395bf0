#include "lineeditnote.h"

#include "widgets/uimetrics.h"

#include <QPainter>

namespace {

const QString kStyle
    = QStringLiteral("border-color: %1; color: %2; background-color: %3; border-radius: %4;");
const QString kFilledTextColor = QStringLiteral("#FFFFFF");
// Under the note: the error colour #b40800 on it has a contrast of 7:1 (on
// the field's dark blue it would be 1.3:1).
const QColor kNotePlate(0xff, 0xff, 0xff);

} // namespace

LineEditNote::LineEditNote(QWidget *parent)
    : QLineEdit(parent)
{
    setUp();
}

LineEditNote::LineEditNote(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
    setUp();
}

void LineEditNote::setUp()
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_borderColor = Qt::blue;
    updateStyleSheet();
    setAlignment(Qt::AlignCenter);
}

void LineEditNote::setNote(const QString &note)
{
    m_note = note;
    m_paddedNote = QStringLiteral(" %1 ").arg(note);
    // The typed text moves down a little, clear of the note (its line keeps
    // its height, so nothing of it is cut off at the bottom).
    const int shift = m_note.isEmpty() ? 0 : noteRect().height() / 2;
    setTextMargins(0, shift, 0, -shift);
}

void LineEditNote::setBorderColor(const QColor &borderColor)
{
    m_borderColor = borderColor;
    updateStyleSheet();
}

void LineEditNote::updateStyleSheet()
{
    const QString textColor = text().isEmpty() ? noteEditColors[1].name() : kFilledTextColor;
    setStyleSheet(kStyle.arg(m_borderColor.name(QColor::HexArgb), textColor,
                             noteEditColors[0].name(), QString::number(cornerRadius)));
}

QFont LineEditNote::noteFont() const
{
    QFont small = font();
    const int size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    small.setPixelSize(qMax(9, size * 3 / 4));
    return small;
}

// On the field's top edge from noteEditPadding on, in a smaller font than
// the field's, so that it takes the top band only.
QRect LineEditNote::noteRect() const
{
    const QRect bounds = QFontMetrics(noteFont()).boundingRect(m_paddedNote);
    const int width = bounds.right() - bounds.left();
    const int height = bounds.bottom() - bounds.top();
    return QRect(noteEditPadding, 0, width, height);
}

void LineEditNote::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (m_note.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The plate covers the border line under the note; a long note is cut
    // off at the field's right edge.
    const QRect box = noteRect().intersected(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNotePlate);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
    painter.setPen(m_borderColor);
    painter.setFont(noteFont());
    painter.drawText(box, Qt::AlignCenter, m_paddedNote);
}
