#include "styledwidget.h"

#include "platform/widgets/stylebackground.h"

StyledWidget::StyledWidget(QWidget *parent)
    : QWidget(parent)
{ }

void StyledWidget::paintEvent(QPaintEvent *)
{
    paintStyledBackground(this);
}
