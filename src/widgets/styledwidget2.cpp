#include "styledwidget2.h"

StyledWidget2::StyledWidget2(QWidget *parent)
    : QWidget(parent)
{
    m_clearTimer.setSingleShot(true);
    m_clearTimer.setTimerType(Qt::CoarseTimer);
    m_clearTimer.setInterval(2000);
    connect(&m_clearTimer, &QTimer::timeout, this, &StyledWidget2::clearHidden);
}

void StyledWidget2::clearHidden()
{
    m_hidden = false;
    update();
}

void StyledWidget2::paintEvent(QPaintEvent *)
{ }

void StyledWidget2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_clearTimer.start();
}

void StyledWidget2::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_hidden = true;
}
