#include "input/KeyTable.h"

namespace input {

namespace {

// Windows virtual-key codes of the bound keys.
enum : std::uint32_t {
    vkNone = 0x00,
    vkReturn = 0x0D,
    vkSpace = 0x20,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkH = 0x48,
    vkJ = 0x4A,
    vkK = 0x4B,
    vkL = 0x4C,
    vkX = 0x58,
    vkZ = 0x5A,
    vkNumpad2 = 0x62,
    vkNumpad4 = 0x64,
    vkNumpad6 = 0x66,
    vkNumpad8 = 0x68,
    vkF2 = 0x71,
};

// The form's stored bytes. Rows past inButton9 hold no key and are left to the
// zero fill.
constexpr std::uint8_t StoredBytes[StoredKeyAssignsSize] = {
    // inUp: K, Up, keypad 8
    0x4B, 0, 0, 0, 0x26, 0, 0, 0, 0x68, 0, 0, 0,
    // inDown: J, Down, keypad 2
    0x4A, 0, 0, 0, 0x28, 0, 0, 0, 0x62, 0, 0, 0,
    // inLeft: H, Left, keypad 4
    0x48, 0, 0, 0, 0x25, 0, 0, 0, 0x64, 0, 0, 0,
    // inRight: L, Right, keypad 6
    0x4C, 0, 0, 0, 0x27, 0, 0, 0, 0x66, 0, 0, 0,
    // inButton1: Z, Space
    0x5A, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0,
    // inButton2: X, Enter
    0x58, 0, 0, 0, 0x0D, 0, 0, 0, 0, 0, 0, 0,
    // inButton3 ... inButton8: none
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // inButton9: F2
    0x71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

} // namespace

TKeyAssigns DefaultKeyAssigns()
{
    TKeyAssigns table{};
    table[inUp] = {vkK, vkUp, vkNumpad8};
    table[inDown] = {vkJ, vkDown, vkNumpad2};
    table[inLeft] = {vkH, vkLeft, vkNumpad4};
    table[inRight] = {vkL, vkRight, vkNumpad6};
    table[inButton1] = {vkZ, vkSpace, vkNone};
    table[inButton2] = {vkX, vkReturn, vkNone};
    table[inButton9] = {vkF2, vkNone, vkNone};
    return table;
}

StoredKeyAssigns FormKeyAssigns() { return StoredKeyAssigns(StoredBytes); }

TKeyAssigns DecodeKeyAssigns(StoredKeyAssigns stored)
{
    TKeyAssigns table{};
    std::size_t at = 0;
    for (TKeyAssignRow& row : table) {
        for (std::uint32_t& code : row) {
            code = std::uint32_t{stored[at]} | std::uint32_t{stored[at + 1]} << 8 |
                   std::uint32_t{stored[at + 2]} << 16 | std::uint32_t{stored[at + 3]} << 24;
            at += 4;
        }
    }
    return table;
}

} // namespace input
