#include "clickablewidget.h"

#include "platform/widgets/stylebackground.h"
#include "widgets/clickarea.h"
#include "widgets/cornerstyle.h"
#include "widgets/uimetrics.h"

ClickableWidget::ClickableWidget(QWidget *parent)
    : QWidget(parent)
    , m_backgroundColor(clickableBackgroundColor)
    , m_hoverBackgroundColor(hoverColor)
{
    setClickable(true);
}

void ClickableWidget::applyColor(const QColor &color)
{
    const QString sheet = QStringLiteral("background-color: %1; %2; ")
                              .arg(color.name(QColor::HexArgb), m_cornerStyle);
    if (sheet == styleSheet())
        return;
    // A new sheet reaches an unpolished panel with children only through a
    // polish that may already have been done from a stale cache; polishing
    // first makes setStyleSheet repolish the panel and its children.
    ensurePolished();
    setStyleSheet(sheet);
}

void ClickableWidget::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    applyColor(color);
}

void ClickableWidget::setClickable(bool clickable)
{
    m_clickable = clickable;
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        applyColor(m_backgroundColor);
        setCursor(Qt::ArrowCursor);
    }
}

void ClickableWidget::setBorderRadius(int corners, int radius)
{
    m_cornerStyle = cornerRadiusDeclarations(corners, radius, QStringLiteral("; "));
    applyColor(m_backgroundColor);
}

void ClickableWidget::enterEvent(QEvent *)
{
    if (!m_clickable)
        return;
    applyColor(m_hoverBackgroundColor);
    m_hovered = true;
}

void ClickableWidget::leaveEvent(QEvent *)
{
    if (m_clickable)
        applyColor(m_backgroundColor);
    m_hovered = false;
}

void ClickableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && m_hovered && event->button() == Qt::LeftButton
        && isInsideWidget(this, event);
    m_hovered = false;
    m_pressed = false;
    if (click)
        emit clicked();
}

void ClickableWidget::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}
