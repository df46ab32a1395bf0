#include "capture_frame/drawer/paintedobject.h"

#include <QPainter>
#include <QPen>

PaintedObject::PaintedObject()
    : sign([](int x) { return x > 0 ? 1 : -1; })
{ }

PaintedObject::~PaintedObject() = default;

int PaintedObject::type() const
{
    return 0;
}

void PaintedObject::paint(QPainter *)
{ }

bool PaintedObject::contains(const QPoint &) const
{
    return false;
}

void PaintedObject::moveBy(int, int)
{ }

void PaintedObject::setEndPoint(const QPoint &)
{ }

void PaintedObject::setEndPointConstrained(const QPoint &point)
{
    setEndPoint(point);
}

bool PaintedObject::isEmpty() const
{
    return false;
}

QRect PaintedObject::boundingRect() const
{
    return QRect(QPoint(0, 0), QPoint(0, 0));
}

void PaintedObject::setLineWidth(int)
{ }

void PaintedObject::setSelected(bool selected)
{
    m_selected = selected;
    if (selected) {
        m_hovered = false;
        m_selectionTopLeft = boundingRect().topLeft();
    } else {
        m_stillLatched = false;
    }
    highlightChanged();
    emit selectChanged();
}

void PaintedObject::setHovered(bool hovered)
{
    m_hovered = hovered;
    highlightChanged();
}

bool PaintedObject::movedSinceSelection()
{
    if (m_stillLatched)
        return false;
    const QPoint delta = boundingRect().topLeft() - m_selectionTopLeft;
    if (qAbs(delta.x()) > 5 || qAbs(delta.y()) > 5)
        return true;
    m_stillLatched = true;
    return false;
}

void PaintedObject::paintSelectionFrame(QPainter *painter, const QRect &frame)
{
    painter->save();
    // A crisp one-pixel frame: smoothing would blend the inverted dashes.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::white, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->drawRect(frame);
    painter->restore();
}
