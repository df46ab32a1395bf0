#pragma once

#include <QUndoCommand>

class Drawer;

// Switches the canvas's drawing tool.
class ChangeDrawingModeCommand : public QUndoCommand
{
public:
    ChangeDrawingModeCommand(Drawer *drawer, int oldMode, int newMode);

    int id() const override { return 1; }
    void redo() override;
    void undo() override;

private:
    Drawer *m_drawer;
    int m_oldMode;
    int m_newMode;
};
