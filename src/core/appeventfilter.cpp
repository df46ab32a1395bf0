#include "appeventfilter.h"

#include <QEvent>

AppEventFilter::AppEventFilter(QObject *parent)
    : QObject(parent)
{ }

bool AppEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && !watched->inherits("QWidgetWindow"))
        emit mousePressed(watched, event);
    return false;
}
