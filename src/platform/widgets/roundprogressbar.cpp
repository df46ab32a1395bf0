#include "roundprogressbar.h"

#include "platform/widgets/stylebackground.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// QPainter angles are in sixteenths of a degree, counter-clockwise from three
// o'clock.
constexpr int kTwelveOClock = 90 * 16;
constexpr int kFullCircle = 360 * 16;

} // namespace

RoundProgressBar::RoundProgressBar(QWidget *parent)
    : QWidget(parent)
{ }

void RoundProgressBar::setMinimum(double minimum)
{
    setRange(minimum, std::max(minimum, m_maximum));
}

void RoundProgressBar::setMaximum(double maximum)
{
    setRange(std::min(m_minimum, maximum), maximum);
}

void RoundProgressBar::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    update();
}

void RoundProgressBar::setValue(double value)
{
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void RoundProgressBar::setFormat(const QString &format)
{
    m_format = format;
    update();
}

void RoundProgressBar::setDecimals(int decimals)
{
    m_decimals = std::max(0, decimals);
    update();
}

void RoundProgressBar::setOutlinePenWidth(double width)
{
    m_outlinePenWidth = std::max(0.0, width);
    update();
}

void RoundProgressBar::setDataPenWidth(double width)
{
    m_dataPenWidth = std::max(0.0, width);
    update();
}

QSize RoundProgressBar::sizeHint() const
{
    return {80, 80};
}

double RoundProgressBar::fraction() const
{
    const double span = m_maximum - m_minimum;
    return span > 0 ? (m_value - m_minimum) / span : 0.0;
}

QString RoundProgressBar::number(double value) const
{
    return QString::number(value, 'f', m_decimals);
}

QString RoundProgressBar::text() const
{
    QString result = m_format;
    result.replace(QLatin1String("%v"), number(m_value));
    result.replace(QLatin1String("%p"), number(fraction() * 100));
    result.replace(QLatin1String("%m"), number(m_maximum));
    return result;
}

void RoundProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintStyledBackground(this, &painter);
    painter.setRenderHint(QPainter::Antialiasing);

    // The largest centred square, inset so that the wider pen stays inside.
    const double pen = std::max(m_outlinePenWidth, m_dataPenWidth);
    const double side = std::min(width(), height()) - pen;
    if (side <= 0)
        return;
    const QRectF ring((width() - side) / 2, (height() - side) / 2, side, side);

    if (m_outlinePenWidth > 0) {
        painter.setPen(QPen(palette().brush(QPalette::Base), m_outlinePenWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
    }
    const int span = int(std::lround(fraction() * kFullCircle));
    if (m_dataPenWidth > 0 && span > 0) {
        painter.setPen(
            QPen(palette().color(QPalette::Highlight), m_dataPenWidth, Qt::SolidLine, Qt::FlatCap));
        // A negative span runs clockwise.
        painter.drawArc(ring, kTwelveOClock, -span);
    }
    drawText(painter, ring);
}

void RoundProgressBar::drawText(QPainter &painter, const QRectF &ring)
{
    const QString shown = text();
    if (shown.isEmpty())
        return;
    // The text fits the inner circle: a third of its diameter high.
    const double inner = ring.width() - m_outlinePenWidth;
    if (inner <= 0)
        return;
    QFont font = painter.font();
    font.setPixelSize(std::max(1, int(inner / 3)));
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(ring, Qt::AlignCenter, shown);
}
