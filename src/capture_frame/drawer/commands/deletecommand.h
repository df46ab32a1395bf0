#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QUndoCommand>

class AnnotationCanvas;

// Takes an object out of the drawing order; undo puts it back at its place.
class DeleteCommand : public QUndoCommand
{
public:
    DeleteCommand(AnnotationCanvas *drawer, PainterObjectSharedPtr object);

    int id() const override { return 5; }
    void redo() override;
    void undo() override;

private:
    int m_index = -1;
    AnnotationCanvas *m_drawer;
    PainterObjectSharedPtr m_object;
};
