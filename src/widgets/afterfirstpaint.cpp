#include "afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void AfterFirstPaint::run(QWidget *window, std::function<void()> function)
{
    new AfterFirstPaint(window, std::move(function));
}

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> function)
    : QObject(window)
    , m_window(window)
    , m_function(std::move(function))
{
    QTimer::singleShot(0, this, &AfterFirstPaint::check);
}

void AfterFirstPaint::check()
{
    QWindow *handle = m_window->windowHandle();
    if (!m_window->isVisible() || !handle || handle->isExposed()) {
        // Not shown, or its expose (which paints at once) has been handled.
        finish();
        return;
    }
    handle->installEventFilter(this);
    QTimer::singleShot(LatestMs, this, &AfterFirstPaint::finish);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose) {
        // The window paints while it handles the expose; the function runs
        // after that.
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, &AfterFirstPaint::finish);
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::finish()
{
    if (m_done)
        return;
    m_done = true;
    if (QWindow *handle = m_window->windowHandle())
        handle->removeEventFilter(this);
    const std::function<void()> function = std::move(m_function);
    deleteLater();
    function();
}
