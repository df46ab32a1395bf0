#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QUndoCommand>

class AnnotationCanvas;

// Adds an object on top of the canvas's drawing order.
class AddCommand : public QUndoCommand
{
public:
    AddCommand(AnnotationCanvas *drawer, PainterObjectSharedPtr object);

    int id() const override { return 0; }
    void redo() override;
    void undo() override;

private:
    AnnotationCanvas *m_drawer;
    PainterObjectSharedPtr m_object;
};
