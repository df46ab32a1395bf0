#pragma once

#include "inputeventrecord.h"

#include <optional>

// Where the desktop rectangle comes from. An empty result means "keep the
// rectangle you have": nothing readable, or nothing that makes sense.
class DisplayRectSource
{
public:
    virtual ~DisplayRectSource() = default;
    virtual std::optional<InputEventRecord::DisplayRect> read() = 0;
};
