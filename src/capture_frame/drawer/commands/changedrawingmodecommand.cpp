#include "capture_frame/drawer/commands/changedrawingmodecommand.h"

#include "capture_frame/drawer/commands/annotationcanvas.h"

ChangeDrawingModeCommand::ChangeDrawingModeCommand(AnnotationCanvas *drawer, int oldMode,
                                                   int newMode)
    : m_drawer(drawer)
    , m_oldMode(oldMode)
    , m_newMode(newMode)
{ }

void ChangeDrawingModeCommand::redo()
{
    Q_ASSERT_X(m_drawer != nullptr, "ChangeDrawingModeCommand::redo", "m_drawer != nullptr");
    m_drawer->applyDrawingMode(m_newMode);
}

void ChangeDrawingModeCommand::undo()
{
    Q_ASSERT_X(m_drawer != nullptr, "ChangeDrawingModeCommand::undo", "m_drawer != nullptr");
    m_drawer->applyDrawingMode(m_oldMode);
}
