#pragma once

#include <Qt>

// Item roles shared by the project and task list models, their row painters
// and the hovering list view.
namespace ListRoles {

// The row's entity pointer (Project* or Ticket*).
constexpr int EntityRole = Qt::UserRole;
// The cursor shape the view shows over the row (Qt::CursorShape as int).
constexpr int CursorShapeRole = Qt::UserRole + 1;

} // namespace ListRoles
