#include "xkeycodes.h"

#include "inputeventrecord.h"

#include <array>

namespace {

constexpr unsigned kEvdevOffset = 8;
constexpr unsigned kTableSize = 256;

struct Pair
{
    std::uint16_t input; // Linux input event code
    std::uint16_t virtualKey; // virtual key code
};

// Linux input event codes whose virtual key code differs from the code.
constexpr Pair kMoved[] = {
    {87, 0x0057}, // F11
    {88, 0x0058}, // F12
    {89, 0x0073}, // Ro (underscore)
    {90, 0x0070}, // Katakana
    {91, 0x0077}, // Hiragana (furigana)
    {92, 0x0079}, // Henkan (kanji)
    {93, 0x0070}, // Katakana/Hiragana
    {94, 0x007B}, // Muhenkan
    {96, 0x0E1C}, // keypad Enter
    {97, 0x0E1D}, // right Control
    {98, 0x0E35}, // keypad /
    {99, 0x0E37}, // Print Screen
    {100, 0x0E38}, // right Alt
    {102, 0x0E47}, // Home
    {103, 0xE048}, // Up
    {104, 0x0E49}, // Page Up
    {105, 0xE04B}, // Left
    {106, 0xE04D}, // Right
    {107, 0x0E4F}, // End
    {108, 0xE050}, // Down
    {109, 0x0E51}, // Page Down
    {110, 0x0E52}, // Insert
    {111, 0x0E53}, // Delete
    {113, 0xE020}, // Mute
    {114, 0xE02E}, // Volume Down
    {115, 0xE030}, // Volume Up
    {116, 0xE05E}, // Power
    {117, 0x0E0D}, // keypad =
    {119, 0x0E45}, // Pause
    {121, 0x007E}, // keypad comma
    {124, 0x007D}, // Yen
    {125, 0x0E5B}, // left Meta
    {126, 0x0E5C}, // right Meta
    {127, 0x0E5D}, // Menu
    {128, 0xE068}, // browser Stop
    {140, 0xE021}, // Calculator
    {142, 0xE05F}, // Sleep
    {143, 0xE063}, // Wake
    {155, 0xE06C}, // Mail
    {156, 0xE066}, // Favourites
    {158, 0xE06A}, // browser Back
    {159, 0xE069}, // browser Forward
    {161, 0xE02C}, // Eject
    {163, 0xE019}, // next track
    {164, 0xE022}, // play/pause
    {165, 0xE010}, // previous track
    {166, 0xE024}, // stop
    {172, 0xE032}, // browser Home
    {173, 0xE067}, // browser Refresh
    {183, 0x005B}, // F13
    {184, 0x005C}, // F14
    {185, 0x005D}, // F15
    {212, 0xE064}, // Camera (pictures)
    {213, 0xE03C}, // Sound (music)
    {217, 0xE065}, // Search
    {226, 0xE06D}, // Media
};

constexpr std::array<std::uint16_t, kTableSize> buildTable()
{
    std::array<std::uint16_t, kTableSize> table {};
    // Escape to keypad dot keep their numbers.
    for (unsigned code = 1; code <= 83; ++code)
        table[code + kEvdevOffset] = static_cast<std::uint16_t>(code);
    // F16 to F24.
    for (unsigned code = 186; code <= 194; ++code)
        table[code + kEvdevOffset] = static_cast<std::uint16_t>(0x0063 + (code - 186));
    for (const Pair &pair : kMoved)
        table[pair.input + kEvdevOffset] = pair.virtualKey;
    return table;
}

constexpr std::array<std::uint16_t, kTableSize> kTable = buildTable();

} // namespace

std::uint16_t virtualKeyForXKeycode(unsigned keycode)
{
    return keycode < kTableSize ? kTable[keycode] : std::uint16_t(0);
}

std::uint16_t modifierBitForVirtualKey(std::uint16_t virtualKey)
{
    namespace Vk = InputEventRecord::VirtualKey;
    namespace Mask = InputEventRecord::Mask;
    switch (virtualKey) {
    case Vk::ShiftLeft:
        return Mask::ShiftLeft;
    case Vk::ShiftRight:
        return Mask::ShiftRight;
    case Vk::CtrlLeft:
        return Mask::CtrlLeft;
    case Vk::CtrlRight:
        return Mask::CtrlRight;
    case Vk::AltLeft:
        return Mask::AltLeft;
    case Vk::AltRight:
        return Mask::AltRight;
    case Vk::MetaLeft:
        return Mask::MetaLeft;
    case Vk::MetaRight:
        return Mask::MetaRight;
    default:
        return 0;
    }
}
