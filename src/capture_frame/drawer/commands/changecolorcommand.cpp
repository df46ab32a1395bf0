#include "capture_frame/drawer/commands/changecolorcommand.h"

#include "capture_frame/drawer/commands/annotationcanvas.h"

ChangeColorCommand::ChangeColorCommand(AnnotationCanvas *drawer, int tool, const QColor &oldColor,
                                       const QColor &newColor)
    : m_drawer(drawer)
    , m_tool(tool)
    , m_oldColor(oldColor)
    , m_newColor(newColor)
{ }

void ChangeColorCommand::redo()
{
    Q_ASSERT_X(m_drawer != nullptr, "ChangeColorCommand::redo", "m_drawer != nullptr");
    m_drawer->setToolColor(m_tool, m_newColor);
}

void ChangeColorCommand::undo()
{
    Q_ASSERT_X(m_drawer != nullptr, "ChangeColorCommand::undo", "m_drawer != nullptr");
    m_drawer->setToolColor(m_tool, m_oldColor);
}
