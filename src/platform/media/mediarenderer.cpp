#include "mediarenderer.h"

#include <QPainter>

MediaRenderer::MediaRenderer(QWidget *parent)
    : QWidget(parent)
{ }

MediaRenderer::~MediaRenderer() = default;

void MediaRenderer::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void MediaRenderer::showFrame(const QImage &frame)
{
    m_frame = frame;
    update();
    emit frameShown();
}

void MediaRenderer::clearFrame()
{
    m_frame = QImage();
    update();
}

void MediaRenderer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.alpha() > 0)
        painter.fillRect(rect(), m_background);
    if (m_frame.isNull())
        return;
    QSize shown = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
}
