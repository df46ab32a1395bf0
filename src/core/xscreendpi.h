#pragma once

#include <optional>

// The physical resolution of the X display's primary monitor, read straight
// from the server before any application object exists: the primary RandR
// output (or the first lit one) with its size in millimetres, as the Qt
// screen of that monitor reports it; without RandR the X screen's own size.
// Nothing when there is no display or no size to go by.
std::optional<double> xPrimaryScreenPhysicalDpi();
