#include "selector.h"

#include "widgets/uimetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace SelectorGeometry {

Handles layoutHandles(const QRect &selection, int side)
{
    const QPoint c = selection.center();
    const QPoint points[HandleCount] = {
        selection.topLeft(),
        selection.topRight(),
        selection.bottomLeft(),
        selection.bottomRight(),
        QPoint(selection.left(), c.y()),
        QPoint(c.x(), selection.top()),
        QPoint(c.x(), selection.bottom()),
        QPoint(selection.right(), c.y()),
    };
    Handles handles;
    for (int i = 0; i < HandleCount; ++i) {
        handles[i] = QRect(0, 0, side, side);
        handles[i].moveCenter(points[i]);
    }
    return handles;
}

int hitTest(const QPoint &p, const Handles &handles, const QRect &selection, const QRect &label)
{
    const std::pair<Handle, DragMode> order[] = {
        {TopLeft, DragTopLeft},
        {TopRight, DragTopRight},
        {BottomLeft, DragBottomLeft},
        {BottomRight, DragBottomRight},
        {Left, DragLeft},
        {Top, DragTop},
        {Right, DragRight},
        {Bottom, DragBottom},
    };
    for (const auto &[handle, mode] : order) {
        if (handles[handle].contains(p))
            return mode;
    }
    if (selection != label && selection.contains(p))
        return Move;
    return None;
}

Qt::CursorShape cursorFor(int mode)
{
    switch (mode) {
    case DragTopLeft:
    case DragBottomRight:
        return Qt::SizeFDiagCursor;
    case DragTopRight:
    case DragBottomLeft:
        return Qt::SizeBDiagCursor;
    case DragLeft:
    case DragRight:
        return Qt::SizeHorCursor;
    case DragTop:
    case DragBottom:
        return Qt::SizeVerCursor;
    case Move:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect resized(const QRect &selection, int mode, const QPoint &p, int minimum, const QRect &label)
{
    if (mode < DragTopLeft || mode > DragBottom)
        return selection;
    const bool left = mode == DragTopLeft || mode == DragBottomLeft || mode == DragLeft;
    const bool right = mode == DragTopRight || mode == DragBottomRight || mode == DragRight;
    const bool top = mode == DragTopLeft || mode == DragTopRight || mode == DragTop;
    const bool bottom = mode == DragBottomLeft || mode == DragBottomRight || mode == DragBottom;
    QRect tentative = selection;
    if (left)
        tentative.setLeft(p.x());
    if (right)
        tentative.setRight(p.x());
    if (top)
        tentative.setTop(p.y());
    if (bottom)
        tentative.setBottom(p.y());
    // The dragged edge stops minimum - 1 pixels from the opposite one.
    QPoint q = p;
    const int w = tentative.right() - tentative.left() + 1;
    const int h = tentative.bottom() - tentative.top() + 1;
    if (w < minimum)
        q.rx() += right ? minimum - w : -(minimum - w);
    if (h < minimum)
        q.ry() += bottom ? minimum - h : -(minimum - h);
    QRect result = selection;
    if (left)
        result.setLeft(q.x());
    if (right)
        result.setRight(q.x());
    if (top)
        result.setTop(q.y());
    if (bottom)
        result.setBottom(q.y());
    return result & label;
}

QRect moved(const QRect &selection, const QPoint &centre, const QRect &label)
{
    QRect target = selection;
    target.moveCenter(centre);
    if (label.united(target) == label)
        return target;
    QRect result = selection;
    if (target.left() < result.left())
        result.moveLeft(target.left() < label.left() ? label.left() : target.left());
    else if (target.left() > result.left())
        result.moveRight(target.right() > label.right() ? label.right() : target.right());
    if (target.top() < result.top())
        result.moveTop(target.top() < label.top() ? label.top() : target.top());
    else if (target.top() > result.top())
        result.moveBottom(target.bottom() > label.bottom() ? label.bottom() : target.bottom());
    return result;
}

QRect cropRect(const QRect &selection, const QSize &labelSize, const QSize &pictureSize)
{
    if (labelSize.isEmpty())
        return QRect(QPoint(0, 0), pictureSize);
    const double f = qMax(double(pictureSize.height()) / labelSize.height(),
                          double(pictureSize.width()) / labelSize.width());
    const QRect mapped(qRound(selection.left() * f), qRound(selection.top() * f),
                       qRound(selection.width() * f), qRound(selection.height() * f));
    return mapped & QRect(QPoint(0, 0), pictureSize);
}

} // namespace SelectorGeometry

using namespace SelectorGeometry;

Selector::Selector(QWidget *parent)
    : QLabel(parent)
{ }

void Selector::clearSelection()
{
    m_editing = false;
    m_handles[TopLeft] = QRect();
    update();
}

QRect Selector::selectionRect() const
{
    return m_selection.isNull() ? labelRect() : m_selection & labelRect();
}

void Selector::setUpSelection()
{
    m_selection = labelRect();
    m_handles = layoutHandles(m_selection, px15);
}

void Selector::setCursorIfChanged(const QCursor &cursor)
{
    if (this->cursor().shape() != cursor.shape())
        setCursor(cursor);
}

void Selector::updateCursor(const QPoint &p)
{
    setCursorIfChanged(cursorAt(p));
}

QCursor Selector::cursorAt(const QPoint &p) const
{
    return QCursor(cursorFor(hitTest(p, m_handles, m_selection, labelRect())));
}

QCursor Selector::dragCursor() const
{
    return QCursor(cursorFor(m_dragMode));
}

void Selector::pressAt(const QPoint &p)
{
    m_dragMode = hitTest(p, m_handles, m_selection, labelRect());
    if (m_dragMode == Move)
        m_grabOffset = m_selection.center() - p;
    setCursorIfChanged(QCursor(cursorFor(m_dragMode)));
}

void Selector::continueDrag(const QPoint &p)
{
    if (m_dragMode > 0)
        dragTo(p);
}

void Selector::dragTo(const QPoint &p)
{
    if (!m_selectionEnabled)
        return;
    if (m_dragMode == Move)
        m_selection = moved(m_selection, p + m_grabOffset, labelRect());
    else
        m_selection = resized(m_selection, m_dragMode, p, px45, labelRect());
    m_selection &= labelRect();
    m_handles = layoutHandles(m_selection, px15);
}

void Selector::repaintParent()
{
    if (parentWidget())
        parentWidget()->update();
}

void Selector::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectionEnabled) {
        QLabel::mousePressEvent(event);
        return;
    }
    if (!m_editing) {
        if (parentWidget())
            parentWidget()->setMouseTracking(true);
        setMouseTracking(true);
        m_editing = true;
        emit editMode(true);
    }
    const QPoint p = event->pos();
    if (!m_handles[TopLeft].isValid()) {
        setUpSelection();
        updateCursor(p);
    } else {
        pressAt(p);
    }
    event->accept();
    update();
    repaintParent();
}

void Selector::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectionEnabled) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->pos();
    if ((event->buttons() & Qt::LeftButton) && m_dragMode > 0) {
        dragTo(p);
        repaintParent();
    }
    updateCursor(p);
    event->accept();
    update();
}

void Selector::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selectionEnabled) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_dragMode = 0;
    updateCursor(event->pos());
    event->accept();
    update();
    repaintParent();
}

void Selector::drawHandles(QPainter &painter) const
{
    painter.setPen(QPen(Qt::gray, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    for (Handle handle : {Bottom, Right, Top, Left, BottomRight, BottomLeft, TopRight, TopLeft})
        painter.drawRect(m_handles[handle]);
}

void Selector::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_editing || !m_selectionEnabled)
        return;
    QPainter painter(this);
    const QPolygon outside = QPolygon(labelRect()).subtracted(QPolygon(m_selection));
    if (!outside.isEmpty()) {
        painter.setPen(Qt::transparent);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawPolygon(outside, Qt::OddEvenFill);
    }
    painter.setBrush(Qt::transparent);
    QPen pen(Qt::gray, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRectF(m_selection.left() - 0.5, m_selection.top() - 0.5,
                            m_selection.width() - 2, m_selection.height() - 2));
    pen.setColor(Qt::black);
    painter.setPen(pen);
    painter.drawRect(QRectF(m_selection.left() - 1.5, m_selection.top() - 1.5,
                            m_selection.width() - 2, m_selection.height() - 2));
    drawHandles(painter);
}
