#pragma once

#include <cstdint>

// The virtual key code of an X key code on a server with evdev key codes
// (X key code = Linux input event code + 8); 0 for keys without
// one.
std::uint16_t virtualKeyForXKeycode(unsigned keycode);

// The modifier mask bit of a virtual key code (left and right Shift,
// Control, Alt and Meta), 0 for every other key.
std::uint16_t modifierBitForVirtualKey(std::uint16_t virtualKey);
