#include "tooltipwidget.h"

ToolTipWidget::ToolTipWidget(QWidget *anchor, QWidget *parent)
    : QFrame(parent)
    , m_anchor(anchor)
{ }

void ToolTipWidget::leaveEvent(QEvent *event)
{
    hide();
    QFrame::leaveEvent(event);
}
