#include "stylebackground.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

void paintStyledBackground(QWidget *widget, QPainter *painter)
{
    QStyleOption option;
    option.initFrom(widget);
    if (painter) {
        widget->style()->drawPrimitive(QStyle::PE_Widget, &option, painter, widget);
        return;
    }
    QPainter own(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &own, widget);
}
