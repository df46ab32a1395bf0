#include "digitlabel.h"

#include <QPainter>
#include <QPainterPath>

DigitLabel::DigitLabel(QWidget *parent)
    : QLabel(parent)
    , m_pen(QBrush(Qt::transparent), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{ }

void DigitLabel::setNumber(int number)
{
    m_number = QString::number(number);
    update();
}

void DigitLabel::setNumberFont(int pixelSize, int weight, bool bold)
{
    QFont font = this->font();
    font.setStyleStrategy(QFont::PreferQuality);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    m_font = font;
    update();
}

void DigitLabel::setNumberBrush(const QColor &color)
{
    m_brush = QBrush(color);
    update();
}

void DigitLabel::setNumberOutline(const QColor &color, int width)
{
    m_pen.setColor(color);
    m_pen.setWidth(width);
    m_rightInset = width;
    m_bottomInset = 0;
    update();
}

void DigitLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_number.isEmpty())
        return;
    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addText(QPointF(width() - 1 - m_rightInset, height() - 1 - m_bottomInset), m_font,
                 m_number);
    painter.translate(-int(path.boundingRect().width()), 0);
    painter.strokePath(path, m_pen);
    painter.fillPath(path, m_brush);
    painter.restore();
}
