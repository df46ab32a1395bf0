#include "countdownwidget.h"

#include "widgets/uimetrics.h"

#include <QPainter>

const QColor CountdownWidget::barColor(0xc7, 0xc7, 0xc7);

CountdownWidget::CountdownWidget(QWidget *parent)
    : QWidget(parent)
{
    connect(&m_tickTimer, &ClockTimer::timeout, this, &CountdownWidget::tick);
    setFixedSize(3 * px5 + 2 * px2, px10);
}

void CountdownWidget::startCountdown()
{
    m_count = 3;
    m_tickTimer.start();
    update();
}

void CountdownWidget::setDuration(int ms)
{
    m_tickTimer.setInterval(ms / 4);
}

void CountdownWidget::tick()
{
    --m_count;
    if (m_count <= 0) {
        m_tickTimer.stop();
        m_count = 0;
    }
    update();
}

void CountdownWidget::paintEvent(QPaintEvent *)
{
    if (m_count <= 0)
        return;
    const int gap = px2;
    const int barWidth = (width() - 2 * gap) / 3;
    QPainter painter(this);
    for (int i = 0; i < m_count; ++i)
        painter.fillRect(i * (barWidth + gap), 0, barWidth, height(), barColor);
}
