#pragma once

#include "displayrectsource.h"

#include <string>

// The desktop rectangle as tavo publishes it: a 16-byte file in the user's
// runtime folder, replaced as a whole whenever the screens change. The file
// belongs to another user's process and is not trusted: anything but a
// regular file of exactly 16 bytes reads as nothing, a link is never
// followed, and no read waits.
class DisplayRectFile : public DisplayRectSource
{
public:
    explicit DisplayRectFile(std::string path);

    std::optional<InputEventRecord::DisplayRect> read() override;

private:
    std::string m_path;
};
