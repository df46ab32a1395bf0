#include "capture_frame/drawer/commands/addcommand.h"

#include "capture_frame/drawer/commands/annotationcanvas.h"

#include <utility>

AddCommand::AddCommand(AnnotationCanvas *drawer, PainterObjectSharedPtr object)
    : m_drawer(drawer)
    , m_object(std::move(object))
{ }

void AddCommand::redo()
{
    Q_ASSERT_X(m_drawer != nullptr, "AddCommand::redo", "m_drawer != nullptr");
    m_drawer->appendObject(m_object);
    m_drawer->updateCanvas();
}

void AddCommand::undo()
{
    Q_ASSERT_X(m_drawer != nullptr, "AddCommand::undo", "m_drawer != nullptr");
    // Undo runs in reverse order, so the last object is this command's own.
    Q_ASSERT_X(!m_drawer->paintedObjects().empty(), "AddCommand::undo",
               "!m_drawer->m_paintedObjects.empty()");
    m_drawer->removeLastObject();
    m_drawer->updateCanvas();
}
