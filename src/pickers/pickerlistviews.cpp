#include "pickerlistviews.h"

#include <QMouseEvent>

void CustomQListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex under = indexAt(event->pos());
    const bool hand = under.isValid() && under != currentIndex();
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void WatchersQListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex under = indexAt(event->pos());
    if (under.isValid())
        emit clicked(under);
}

void WatchersQListView::mouseReleaseEvent(QMouseEvent *)
{ }
