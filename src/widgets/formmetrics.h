#pragma once

#include <QSize>

// Sizes derived from the interface metrics for the main form's layout: the
// task list's column (and everything floating over it), the projects pane
// and the comments bar. Computed from scaledPx on each call.

// m(915) + 2 m(20) - 2 m(38).
int columnWidth();
// m(33).
int projectIconSize();
// round(3 m(33) / 2), made one larger when its difference to m(33) is odd.
int projectCellSize();
// projectCellSize() + m(18).
int projectsPaneWidth();
// 2 m(33) / 3.
int commentsBarHeight();
// m(1032) x m(820).
QSize formMinimumSize();
