#include "commentimagelabel.h"

#include "widgets/uimetrics.h"

#include <QMouseEvent>

#include <cmath>

namespace {

qreal ratioOf(const QPixmap &pixmap)
{
    return pixmap.devicePixelRatioF();
}

int halfUp(qreal value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

CommentImageLabel::CommentImageLabel(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void CommentImageLabel::setImage(const QPixmap &pixmap)
{
    sourcePixmap = pixmap;
    const qreal ratio = ratioOf(pixmap);
    naturalSize = QSize(halfUp(pixmap.width() / ratio), halfUp(pixmap.height() / ratio));
    setMaximumSize(naturalSize);
    const int length = halfUp(565 * interfaceScale);
    setMinimumWidth(qMin(naturalSize.width(), length / 2));
    updateScaledPixmap();
}

void CommentImageLabel::updateScaledPixmap()
{
    if (sourcePixmap.isNull())
        return;
    const int w = width();
    const qreal ratio = ratioOf(sourcePixmap);
    setPixmap(sourcePixmap.scaledToWidth(int(ratio * w), Qt::SmoothTransformation));
    setFixedHeight(
        naturalSize.scaled(QSize(w, naturalSize.height()), Qt::KeepAspectRatio).height());
}

QSize CommentImageLabel::sizeHint() const
{
    return naturalSize;
}

void CommentImageLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
    event->accept();
}

void CommentImageLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->localPos().toPoint();
    if (pressed && rect().contains(at) && event->button() == Qt::LeftButton)
        emit clicked();
    pressed = false;
    event->accept();
}

void CommentImageLabel::resizeEvent(QResizeEvent *)
{
    updateScaledPixmap();
}
