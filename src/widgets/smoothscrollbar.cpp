#include "smoothscrollbar.h"

#include "widgets/uimetrics.h"

#include <QElapsedTimer>
#include <QWheelEvent>

#include <optional>

namespace {

constexpr qint64 quickArrowMs = 400;

// Shared by every scroll bar of the process.
SmoothScrollBar::Clock &arrowClock()
{
    static SmoothScrollBar::Clock instance;
    return instance;
}

qint64 now()
{
    if (arrowClock())
        return arrowClock()();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// When the last arrow-key step was taken; none before the first.
std::optional<qint64> &lastArrowStep()
{
    static std::optional<qint64> instance;
    return instance;
}

int pageStepPx()
{
    static const int step = scaledPx(800);
    return step;
}

} // namespace

SmoothScrollBar::SmoothScrollBar(QWidget *parent, Qt::Orientation orientation)
    : QScrollBar(orientation, parent)
    , m_targetValue(value())
{ }

void SmoothScrollBar::setClock(Clock clock)
{
    arrowClock() = std::move(clock);
    lastArrowStep().reset();
}

void SmoothScrollBar::setValue(int value)
{
    QScrollBar::setValue(value);
}

void SmoothScrollBar::scroll(int value)
{
    m_targetValue -= value;
    emit scrollAnimation();
    setValue(m_targetValue);
    m_targetValue = this->value();
}

void SmoothScrollBar::scrollKey(int key)
{
    const qint64 time = now();
    const bool quick = lastArrowStep() && time - *lastArrowStep() <= quickArrowMs;
    const int step = quick ? px50 + px100 : px50;
    switch (key) {
    case Qt::Key_Up:
        lastArrowStep() = time;
        scroll(step);
        break;
    case Qt::Key_Down:
        lastArrowStep() = time;
        scroll(-step);
        break;
    case Qt::Key_PageUp:
        scroll(pageStepPx());
        break;
    case Qt::Key_PageDown:
        scroll(-pageStepPx());
        break;
    default:
        break;
    }
}

void SmoothScrollBar::mousePressEvent(QMouseEvent *event)
{
    QScrollBar::mousePressEvent(event);
    m_targetValue = value();
}

void SmoothScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    QScrollBar::mouseReleaseEvent(event);
    m_targetValue = value();
}

void SmoothScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    QScrollBar::mouseMoveEvent(event);
    m_targetValue = value();
}

void SmoothScrollBar::wheelEvent(QWheelEvent *event)
{
    scroll(event->angleDelta().y());
    event->accept();
}
