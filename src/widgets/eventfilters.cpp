#include "eventfilters.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include <utility>

EventFilter::EventFilter(QObject *parent, int eventType, Function function)
    : QObject(parent)
    , m_type(eventType)
    , m_function(std::move(function))
{ }

bool EventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == m_type && m_function(event))
        return true;
    return QObject::eventFilter(watched, event);
}

MouseEventFilter::MouseEventFilter(QObject *parent, int eventType, Function function)
    : QObject(parent)
    , m_type(eventType)
    , m_function(std::move(function))
{ }

bool MouseEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == m_type && m_function(dynamic_cast<QMouseEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

ResizeEventFilter::ResizeEventFilter(QObject *parent, Function function)
    : QObject(parent)
    , m_function(std::move(function))
{ }

bool ResizeEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_function(static_cast<QResizeEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

PaintEventFilter::PaintEventFilter(QObject *parent, Function function)
    : QObject(parent)
    , m_function(std::move(function))
{ }

bool PaintEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_function(static_cast<QPaintEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

NativeEventFilter::NativeEventFilter(Function function)
    : m_function(std::move(function))
{ }

NativeEventFilter::~NativeEventFilter() = default;

bool NativeEventFilter::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    return m_function(eventType, message, result);
}
