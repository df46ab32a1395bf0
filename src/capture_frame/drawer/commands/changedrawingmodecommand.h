#pragma once

#include <QUndoCommand>

class AnnotationCanvas;

// Switches the canvas's drawing tool.
class ChangeDrawingModeCommand : public QUndoCommand
{
public:
    ChangeDrawingModeCommand(AnnotationCanvas *drawer, int oldMode, int newMode);

    int id() const override { return 1; }
    void redo() override;
    void undo() override;

private:
    AnnotationCanvas *m_drawer;
    int m_oldMode;
    int m_newMode;
};
