#include "eventslistenerdrag.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

EventsListenerDrag::EventsListenerDrag(QObject *parent, QWidget *window)
    : QObject(parent)
    , m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

EventsListenerDrag::~EventsListenerDrag()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool EventsListenerDrag::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::DragLeave && m_window && m_window->isVisible()) {
        const QPoint at = m_window->mapFromGlobal(QCursor::pos());
        if (!QRect(0, 0, m_window->width(), m_window->height()).contains(at))
            m_window->hide();
    }
    return false;
}
