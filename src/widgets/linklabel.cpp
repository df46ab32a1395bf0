#include "linklabel.h"

#include "widgets/clickarea.h"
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
    const QString sheet = QStringLiteral("color: %1").arg(
        linkLabelColors[hovered ? 1 : 0].name(QColor::HexArgb));
    if (sheet != styleSheet())
        setStyleSheet(sheet);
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
