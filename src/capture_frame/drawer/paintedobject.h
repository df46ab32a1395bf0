#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

class QPainter;

// One annotation drawn over a frozen screenshot: it paints itself, follows
// the pointer while it is drawn, answers hit tests, moves and reports its
// bounds. Objects have no QObject parent; they are held by shared pointers
// (the canvas list, its selected and hovered object, the undo commands) and
// go with the last of them.
class PaintedObject : public QObject
{
    Q_OBJECT

public:
    PaintedObject();
    ~PaintedObject() override;

    // x > 0 ? 1 : -1; a zero extent counts as negative.
    const std::function<int(int)> sign;

    // The canvas drawing mode that draws this kind of object.
    virtual int type() const;
    virtual void paint(QPainter *painter);
    virtual bool contains(const QPoint &point) const;
    virtual void moveBy(int dx, int dy);
    // Follows the pointer while the object is drawn.
    virtual void setEndPoint(const QPoint &point);
    // The same with the Shift constraint (square, 45-degree steps).
    virtual void setEndPointConstrained(const QPoint &point);
    virtual bool isEmpty() const;
    virtual QRect boundingRect() const;
    virtual void setLineWidth(int width);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    // Whether the object has been moved more than 5 pixels on an axis since
    // it was selected; once it answers false it keeps doing so until the
    // next selection.
    bool movedSinceSelection();

signals:
    void selectChanged();
    void requestRepaint();

protected:
    bool showsFrame() const { return m_selected || m_hovered; }
    // Called after the selected or hovered flag was set.
    virtual void highlightChanged() { }
    // The dashed white frame that inverts what lies under it.
    static void paintSelectionFrame(QPainter *painter, const QRect &frame);

private:
    bool m_selected = false;
    QPoint m_selectionTopLeft;
    bool m_stillLatched = false;
    bool m_hovered = false;
};

using PainterObjectSharedPtr = std::shared_ptr<PaintedObject>;
