#pragma once

#include <QCursor>
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>

class QPainter;

// The geometry of the region selector, free of widgets: handles, hit test,
// resizing, moving, and the mapping of a selection onto the picture shown.
namespace SelectorGeometry {

enum Handle { TopLeft, TopRight, BottomLeft, BottomRight, Left, Top, Bottom, Right, HandleCount };
using Handles = std::array<QRect, HandleCount>;

// Drag modes: 1-8 a handle, 9 a move, 0 nothing.
enum DragMode {
    None = 0,
    DragTopLeft = 1,
    DragTopRight = 2,
    DragBottomLeft = 3,
    DragBottomRight = 4,
    DragLeft = 5,
    DragTop = 6,
    DragRight = 7,
    DragBottom = 8,
    Move = 9
};

// The eight side x side handles centred on the selection's corners and edge
// middles.
Handles layoutHandles(const QRect &selection, int side);
// The drag mode of the region at p: the handles first (top-left, top-right,
// bottom-left, bottom-right, left, top, right, bottom), then the inside of
// a selection that does not cover the whole label.
int hitTest(const QPoint &p, const Handles &handles, const QRect &selection, const QRect &label);
Qt::CursorShape cursorFor(int mode);
// The selection after dragging the edges of a handle mode to p: never
// narrower or lower than minimum before it is clipped to the label.
QRect resized(const QRect &selection, int mode, const QPoint &p, int minimum, const QRect &label);
// The selection moved so that its centre is at centre, kept inside the label
// axis by axis.
QRect moved(const QRect &selection, const QPoint &centre, const QRect &label);
// The part of a picture of pictureSize that selection marks on a label of
// labelSize showing it.
QRect cropRect(const QRect &selection, const QSize &labelSize, const QSize &pictureSize);

} // namespace SelectorGeometry

// The label that shows the picture of the image viewer and, once enabled,
// lets the user mark a rectangle of it: eight handles resize it, dragging
// its inside moves it, the outside is darkened. The first press starts edit
// mode (editMode(true)); clearSelection ends it.
class Selector : public QLabel
{
    Q_OBJECT

public:
    explicit Selector(QWidget *parent = nullptr);

    void enableSelection() { m_selectionEnabled = true; }
    bool isEditing() const { return m_editing; }
    void clearSelection();
    // The label rectangle until a selection was set up, else the selection
    // clipped to the label.
    QRect selectionRect() const;
    // What the viewer forwards, in label coordinates.
    void pressAt(const QPoint &p);
    QCursor cursorAt(const QPoint &p) const;
    bool isDragging() const { return m_dragMode > 0; }
    void continueDrag(const QPoint &p);
    QCursor dragCursor() const;
    void endDrag() { m_dragMode = 0; }
    void drawHandles(QPainter &painter) const;

    int dragMode() const { return m_dragMode; }
    SelectorGeometry::Handles handles() const { return m_handles; }

signals:
    void editMode(bool isEdit);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect labelRect() const { return QRect(0, 0, width(), height()); }
    void setUpSelection();
    void setCursorIfChanged(const QCursor &cursor);
    void updateCursor(const QPoint &p);
    void dragTo(const QPoint &p);
    void repaintParent();

    bool m_editing = false;
    SelectorGeometry::Handles m_handles;
    QRect m_selection;
    int m_dragMode = 0;
    QPoint m_grabOffset;
    bool m_selectionEnabled = false;
};
