#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QColor>
#include <QVector>

// What the undo commands change on the canvas they act on: the objects in
// drawing order, the drawing tool and the tools' colours and widths.
class AnnotationCanvas
{
public:
    virtual ~AnnotationCanvas() = default;

    virtual const QVector<PainterObjectSharedPtr> &paintedObjects() const = 0;
    virtual void appendObject(const PainterObjectSharedPtr &object) = 0;
    virtual void insertObject(int index, const PainterObjectSharedPtr &object) = 0;
    virtual void removeObjectAt(int index) = 0;
    virtual void removeLastObject() = 0;

    // mode: one of the canvas's drawing tools, by number.
    virtual void applyDrawingMode(int mode) = 0;
    virtual void setToolColor(int mode, const QColor &color) = 0;
    virtual void setToolWidth(int mode, int width) = 0;

    // Schedules a repaint of the canvas.
    virtual void updateCanvas() = 0;
};
