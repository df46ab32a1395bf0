#include "widgetoverlay.h"

#include "widgets/dimlayer.h"

WidgetOverlay::WidgetOverlay(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    coverParent(this);
}

void WidgetOverlay::paintEvent(QPaintEvent *event)
{
    paintDimming(this);
    QWidget::paintEvent(event);
}
