#include "busyspinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

BusySpinner::BusySpinner(QWidget *parent, bool centreOnParent, bool disableParent)
    : QWidget(parent)
    , m_centreOnParent(centreOnParent)
    , m_disableParent(disableParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    place();
    hide();
}

void BusySpinner::setInnerRadius(int radius)
{
    m_innerRadius = std::max(0, radius);
    place();
}

void BusySpinner::setLineLength(int length)
{
    m_lineLength = std::max(0, length);
    place();
}

void BusySpinner::setLineWidth(int width)
{
    m_lineWidth = std::max(1, width);
    place();
}

void BusySpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

int BusySpinner::stepInterval() const
{
    return int(1000 / (LineCount * RevolutionsPerSecond));
}

void BusySpinner::start()
{
    place();
    show();
    raise();
    if (m_disableParent && parentWidget())
        parentWidget()->setEnabled(false);
    if (!m_timer.isActive()) {
        m_step = 0;
        m_timer.start(stepInterval(), this);
    }
}

void BusySpinner::stop()
{
    m_timer.stop();
    hide();
    if (m_disableParent && parentWidget())
        parentWidget()->setEnabled(true);
}

void BusySpinner::place()
{
    const int side = 2 * (m_innerRadius + m_lineLength) + m_lineWidth;
    resize(side, side);
    if (m_centreOnParent && parentWidget())
        move((parentWidget()->width() - side) / 2, (parentWidget()->height() - side) / 2);
    update();
}

void BusySpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % LineCount;
    update();
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = m_lineWidth / 2.0;
    for (int i = 0; i < LineCount; ++i) {
        // The line m_step is the head; the lines behind it fade to a tenth.
        const int behind = (m_step - i + LineCount) % LineCount;
        QColor line = m_color;
        line.setAlphaF(m_color.alphaF() * std::max(0.1, 1.0 - behind / double(LineCount - 1)));
        painter.save();
        painter.rotate(360.0 * i / LineCount);
        painter.setBrush(line);
        painter.drawRoundedRect(QRectF(m_innerRadius, -radius, m_lineLength, m_lineWidth), radius,
                                radius);
        painter.restore();
    }
}
