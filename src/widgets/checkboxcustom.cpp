#include "checkboxcustom.h"

#include <QPainter>

CheckBoxCustom::CheckBoxCustom(QWidget *parent)
    : QLabel(parent)
{ }

void CheckBoxCustom::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    repaint();
}

void CheckBoxCustom::enterEvent(QEvent *)
{
    m_hovered = true;
    repaint();
}

void CheckBoxCustom::leaveEvent(QEvent *)
{
    m_hovered = false;
    repaint();
}

void CheckBoxCustom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_hovered ? m_glyphHoverColor : m_glyphColor);
    painter.setFont(font());
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft,
                     QString(QChar(m_checked ? checkedGlyph : uncheckedGlyph)));
}
