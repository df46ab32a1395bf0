#include "smoothscrollbar.h"

#include "widgets/uimetrics.h"

#include <QWheelEvent>

namespace {

constexpr qint64 quickArrowMs = 400;

int pageStepPx()
{
    static const int step = scaledPx(800);
    return step;
}

} // namespace

SmoothScrollBar::SmoothScrollBar(QWidget *parent, Qt::Orientation orientation,
                                 std::shared_ptr<ArrowKeyTimer> arrowTimer)
    : QScrollBar(orientation, parent)
    , m_targetValue(value())
    , m_arrowTimer(std::move(arrowTimer))
{ }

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
    const int step = m_arrowTimer->isWithin(quickArrowMs) ? px50 + px100 : px50;
    switch (key) {
    case Qt::Key_Up:
        m_arrowTimer->restart();
        scroll(step);
        break;
    case Qt::Key_Down:
        m_arrowTimer->restart();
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
