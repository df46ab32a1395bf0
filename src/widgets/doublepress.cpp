#include "doublepress.h"

DoublePress::DoublePress(int windowMs, QObject *parent)
    : QObject(parent)
    , m_window(this)
{
    m_window.setSingleShot(true);
    m_window.setInterval(windowMs);
    connect(&m_window, &ClockTimer::timeout, this, &DoublePress::expired);
}
