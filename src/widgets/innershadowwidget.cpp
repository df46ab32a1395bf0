#include "innershadowwidget.h"

#include "widgets/uimetrics.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>

namespace {

QFrame *shadowFrame(QWidget *owner, QFrame::Shape shape)
{
    auto *frame = new QFrame(owner);
    frame->setFrameShape(shape);
    frame->setLineWidth(px5);
    auto *shadow = new QGraphicsDropShadowEffect(owner);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 80));
    shadow->setBlurRadius(px7);
    frame->setGraphicsEffect(shadow);
    return frame;
}

} // namespace

InnerShadowWidget::InnerShadowWidget(QWidget *parent)
    : QWidget(parent)
{ }

void InnerShadowWidget::createShadows()
{
    const int outside = 1 - px5 - px2;
    m_leftShadowFrame = shadowFrame(this, QFrame::VLine);
    m_leftShadowFrame->setFixedSize(px5, height());
    m_leftShadowFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_leftShadowFrame->move(outside, 0);

    m_topShadowFrame = shadowFrame(this, QFrame::HLine);
    m_topShadowFrame->setFixedSize(width(), px5);
    m_topShadowFrame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_topShadowFrame->move(0, outside);
    m_leftShadowFrame->show();
    m_topShadowFrame->show();
}

void InnerShadowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_leftShadowFrame)
        m_leftShadowFrame->setFixedHeight(event->size().height());
    if (m_topShadowFrame)
        m_topShadowFrame->setFixedWidth(event->size().width());
}
