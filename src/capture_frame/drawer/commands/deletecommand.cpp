#include "capture_frame/drawer/commands/deletecommand.h"

#include "capture_frame/drawer/commands/annotationcanvas.h"

#include <utility>

DeleteCommand::DeleteCommand(AnnotationCanvas *drawer, PainterObjectSharedPtr object)
    : m_drawer(drawer)
    , m_object(std::move(object))
{ }

void DeleteCommand::redo()
{
    Q_ASSERT_X(m_drawer != nullptr && m_object != nullptr, "DeleteCommand::redo",
               "m_drawer != nullptr && m_object != nullptr");
    m_index = m_drawer->paintedObjects().indexOf(m_object);
    if (m_index >= 0)
        m_drawer->removeObjectAt(m_index);
    m_drawer->updateCanvas();
}

void DeleteCommand::undo()
{
    Q_ASSERT_X(m_drawer != nullptr && m_object != nullptr, "DeleteCommand::undo",
               "m_drawer != nullptr && m_object != nullptr");
    if (m_index >= 0)
        m_drawer->insertObject(m_index, m_object);
    m_drawer->updateCanvas();
}
