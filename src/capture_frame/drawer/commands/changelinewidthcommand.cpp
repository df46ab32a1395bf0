#include "capture_frame/drawer/commands/changelinewidthcommand.h"

#include "capture_frame/drawer/commands/annotationcanvas.h"

ChangeLineWidthCommand::ChangeLineWidthCommand(AnnotationCanvas *drawer, int tool, int oldValue,
                                               int newValue)
    : m_drawer(drawer)
    , m_tool(tool)
    , m_oldValue(oldValue)
    , m_newValue(newValue)
{ }

bool ChangeLineWidthCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const ChangeLineWidthCommand *>(other);
    if (!next || next->m_tool != m_tool)
        return false;
    m_newValue = next->m_newValue;
    return true;
}

void ChangeLineWidthCommand::redo()
{
    Q_ASSERT_X(m_drawer != nullptr, "ChangeLineWidthCommand::redo", "m_drawer != nullptr");
    m_drawer->setToolWidth(m_tool, m_newValue);
}

void ChangeLineWidthCommand::undo()
{
    Q_ASSERT_X(m_drawer != nullptr, "ChangeLineWidthCommand::undo", "m_drawer != nullptr");
    m_drawer->setToolWidth(m_tool, m_oldValue);
}
