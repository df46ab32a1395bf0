#include "linklabel.h"

#include "widgets/clickarea.h"
#include "widgets/hoverlook.h"
#include "widgets/uimetrics.h"

LinkLabel::LinkLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setCursor(Qt::PointingHandCursor);
    applyLook(false);
}

void LinkLabel::applyLook(bool hovered)
{
    QFont shown = font();
    shown.setUnderline(hovered);
    setFont(shown);
    applyHoverLook(this,
                   QStringLiteral("* {color: %1} *%2 {color: %3}")
                       .arg(linkLabelColors[0].name(QColor::HexArgb), hoverLookSelector(),
                            linkLabelColors[1].name(QColor::HexArgb)),
                   hovered);
}

void LinkLabel::enterEvent(QEvent *)
{
    applyLook(isEnabled());
}

void LinkLabel::leaveEvent(QEvent *)
{
    applyLook(false);
}

void LinkLabel::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool armed = m_pressed;
    m_pressed = false;
    if (armed && isInsideWidget(this, event))
        emit clicked();
}
