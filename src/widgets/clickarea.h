#pragma once

#include <QMouseEvent>
#include <QRect>
#include <QWidget>

// Whether a mouse event happened on the widget: its position, rounded to
// whole pixels, inside (0, 0, width, height). The one test every clickable
// control of the toolkit makes on a release.
inline bool isInsideWidget(const QWidget *widget, const QMouseEvent *event)
{
    return QRect(0, 0, widget->width(), widget->height()).contains(event->localPos().toPoint());
}
