#include "lineeditnote.h"

#include "widgets/uimetrics.h"

#include <QPainter>

namespace {

const QString kStyle
    = QStringLiteral("border-color: %1; color: %2; background-color: %3; border-radius: %4;");
const QString kFilledTextColor = QStringLiteral("#FFFFFF");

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
    m_halfFontHeight = fontMetrics().height() / 2;
    m_borderColor = Qt::blue;
    updateStyleSheet();
    setAlignment(Qt::AlignCenter);
}

void LineEditNote::setNote(const QString &note)
{
    m_note = note;
    m_paddedNote = QStringLiteral(" %1 ").arg(note);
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

void LineEditNote::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_borderColor);
    if (m_note.isEmpty())
        return;
    QRect box = QFontMetrics(font()).boundingRect(m_paddedNote);
    const int width = box.right() - box.left();
    const int height = box.bottom() - box.top();
    box = QRect(noteEditPadding, m_halfFontHeight - height / 2, width, height);
    // The note covers the border line under it with the background brush.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawText(box, Qt::AlignCenter, m_paddedNote);
}
