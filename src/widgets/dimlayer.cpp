#include "dimlayer.h"

#include "widgets/eventfilters.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

void coverParent(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    if (!parent)
        return;
    widget->resize(parent->size());
    parent->installEventFilter(new ResizeEventFilter(widget, [widget](QResizeEvent *event) {
        widget->resize(event->size());
        return false;
    }));
}

void paintDimming(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), QColor(0, 0, 0, 128));
}
