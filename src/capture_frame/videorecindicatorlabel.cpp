#include "capture_frame/videorecindicatorlabel.h"

#include <QPainter>
#include <QPainterPath>

VideoRecIndicatorLabel::VideoRecIndicatorLabel(int size, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("indicatorLabel"));
    m_blinkTimer.setInterval(kBlinkMs);
    m_blinkTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_dotVisible = !m_dotVisible;
        update();
    });
}

void VideoRecIndicatorLabel::start()
{
    m_dotVisible = true;
    update();
    m_blinkTimer.start();
}

void VideoRecIndicatorLabel::stop()
{
    m_blinkTimer.stop();
    m_dotVisible = false;
    update();
}

void VideoRecIndicatorLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Over its parent's background: the transparent fill leaves it showing.
    painter.fillRect(rect(), Qt::transparent);
    if (!m_dotVisible)
        return;
    QPainterPath dot;
    dot.addEllipse(QRectF(0, 0, width(), height()));
    painter.fillPath(dot, Qt::red);
}
