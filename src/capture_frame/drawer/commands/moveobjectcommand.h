#pragma once

#include "capture_frame/drawer/paintedobject.h"

#include <QUndoCommand>

class AnnotationCanvas;

// Moves an object. The moves of one drag merge into one undo step.
class MoveObjectCommand : public QUndoCommand
{
public:
    MoveObjectCommand(AnnotationCanvas *drawer, int dx, int dy, PainterObjectSharedPtr object);

    int id() const override { return 6; }
    bool mergeWith(const QUndoCommand *other) override;
    void redo() override;
    void undo() override;

private:
    AnnotationCanvas *m_drawer;
    int m_dx;
    int m_dy;
    PainterObjectSharedPtr m_object;
};
