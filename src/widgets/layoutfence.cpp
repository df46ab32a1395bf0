#include "widgets/layoutfence.h"

#include <QEvent>

LayoutFence::LayoutFence(QWidget *widget, QWidget *parent)
    : QWidget(parent)
    , m_widget(widget)
{
    const bool hidden = widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden();
    m_widget->setParent(this);
    if (hidden) {
        m_widget->hide();
        hide();
    }
    m_widget->installEventFilter(this);
    follow();
}

bool LayoutFence::Shape::operator==(const Shape &other) const
{
    return hint == other.hint && minimumHint == other.minimumHint && minimum == other.minimum
        && maximum == other.maximum && policy == other.policy;
}

LayoutFence::Shape LayoutFence::shapeOfWidget() const
{
    return {m_widget->sizeHint(), m_widget->minimumSizeHint(), m_widget->minimumSize(),
            m_widget->maximumSize(), m_widget->sizePolicy()};
}

bool LayoutFence::follow()
{
    const Shape shape = shapeOfWidget();
    if (shape == m_shape)
        return false;
    m_shape = shape;
    // Each of these asks for a new layout itself when its value changes.
    setSizePolicy(shape.policy);
    setMinimumSize(shape.minimum);
    setMaximumSize(shape.maximum);
    return true;
}

QSize LayoutFence::sizeHint() const
{
    return m_widget->sizeHint();
}

QSize LayoutFence::minimumSizeHint() const
{
    return m_widget->minimumSizeHint();
}

bool LayoutFence::hasHeightForWidth() const
{
    return m_widget->hasHeightForWidth();
}

int LayoutFence::heightForWidth(int width) const
{
    return m_widget->heightForWidth(width);
}

bool LayoutFence::event(QEvent *event)
{
    // The widget's updateGeometry() posts this to its parent when the parent
    // has no layout.
    if (event->type() == QEvent::LayoutRequest) {
        if (follow())
            updateGeometry();
        return true;
    }
    // Changes made while the fence was not shown reached nobody.
    if (event->type() == QEvent::Show && follow())
        updateGeometry();
    return QWidget::event(event);
}

bool LayoutFence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        if (event->type() == QEvent::ShowToParent)
            show();
        else if (event->type() == QEvent::HideToParent)
            hide();
        // Qt may take the place of a widget's own window, when that stays
        // behind a move of the fence, for the widget's place: the widget
        // goes back to fill the fence.
        else if (event->type() == QEvent::Move && m_widget->pos() != QPoint())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_widget->pos() != QPoint())
                        m_widget->setGeometry(rect());
                },
                Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void LayoutFence::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_widget->setGeometry(rect());
}
