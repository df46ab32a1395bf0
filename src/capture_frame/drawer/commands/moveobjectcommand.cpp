#include "capture_frame/drawer/commands/moveobjectcommand.h"

#include "capture_frame/drawer/commands/annotationcanvas.h"

#include <utility>

MoveObjectCommand::MoveObjectCommand(AnnotationCanvas *drawer, int dx, int dy,
                                     PainterObjectSharedPtr object)
    : m_drawer(drawer)
    , m_dx(dx)
    , m_dy(dy)
    , m_object(std::move(object))
{ }

bool MoveObjectCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const MoveObjectCommand *>(other);
    if (!next || next->m_object != m_object)
        return false;
    m_dx += next->m_dx;
    m_dy += next->m_dy;
    return true;
}

void MoveObjectCommand::redo()
{
    Q_ASSERT_X(m_drawer != nullptr && m_object != nullptr, "MoveObjectCommand::redo",
               "m_drawer != nullptr && m_object != nullptr");
    m_object->moveBy(m_dx, m_dy);
    m_drawer->updateCanvas();
}

void MoveObjectCommand::undo()
{
    Q_ASSERT_X(m_drawer != nullptr && m_object != nullptr, "MoveObjectCommand::undo",
               "m_drawer != nullptr && m_object != nullptr");
    m_object->moveBy(-m_dx, -m_dy);
    m_drawer->updateCanvas();
}
