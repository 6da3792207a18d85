/*
 * Checks the keyboard side of the key table: the form's stored assignments, driven through
 * TDXInput on fake devices, must map each bound key to its one state and every other key code to
 * none. DecodeKeyAssigns must read each stored code as four little-endian bytes, in rows of three
 * slots.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>

#include "Unit1Stored.h"
#include "input/DXInput.h"
#include "input/KeyTable.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"

namespace {

using namespace input;
using platform::fake::FakeClock;
using platform::fake::FakeJoystick;
using platform::fake::FakeKeyboard;
using platform::fake::FakeWindow;

namespace vk = platform::vk;

// The form's table as the program uses it: each key held alone, through
// TDXInput on the fake keyboard, gives its member, and every other key of the
// 256 gives nothing.
TEST(KeyTable, EachKeyOfTheFormsTableHeldAloneGivesItsMember)
{
    FakeClock clock;
    FakeWindow window{clock};
    FakeKeyboard keyboard;
    FakeJoystick joystick; // none attached
    FakeJoystick touchStick;
    TDXInput input{keyboard, joystick, touchStick, window, Form1KeyAssigns()};
    input.Open();

    const std::map<int, TInputStates> bound = {
        {vk::K, {inUp}},         {vk::Up, {inUp}},         {vk::Numpad8, {inUp}},  {vk::J, {inDown}},
        {vk::Down, {inDown}},    {vk::Numpad2, {inDown}},  {vk::H, {inLeft}},      {vk::Left, {inLeft}},
        {vk::Numpad4, {inLeft}}, {vk::L, {inRight}},       {vk::Right, {inRight}}, {vk::Numpad6, {inRight}},
        {vk::Z, {inButton1}},    {vk::Space, {inButton1}}, {vk::X, {inButton2}},   {vk::Return, {inButton2}},
        {vk::F2, {inButton9}},
    };
    // Each pass holds one key and polls, then clears and polls again, so the next key starts from
    // an all-released keyboard rather than from the last key's state.
    for (int key = 0; key < 256; ++key) {
        keyboard.Keys = {};
        keyboard.Keys[key] = true;
        input.PollStates();
        const auto it = bound.find(key);
        EXPECT_EQ(input.States, it == bound.end() ? TInputStates{} : it->second)
            << "key 0x" << std::hex << key;
        keyboard.Keys = {};
        input.PollStates();
    }
}

TEST(KeyTable, DecodesEachCodeLowByteFirst)
{
    std::array<std::uint8_t, StoredKeyAssignsSize> bytes{};
    // Each row holds three 4-byte codes, so slot 1 of row inButton20 starts at (inButton20 * 3 +
    // 1) * 4.
    const std::size_t at = (inButton20 * 3 + 1) * 4;
    bytes[at] = 0x78;
    bytes[at + 1] = 0x56;
    bytes[at + 2] = 0x34;
    bytes[at + 3] = 0x12;
    // The final four bytes fill slot 2 of inButton32, which checks that the decode reaches the end
    // of the buffer.
    bytes[StoredKeyAssignsSize - 4] = 0xFF; // last slot of the last row
    const KeyAssigns table = DecodeKeyAssigns(bytes);
    EXPECT_EQ(table[inButton20][1], 0x12345678u);
    EXPECT_EQ(table[inButton32][2], 0xFFu);
    EXPECT_EQ(table[inButton20][0], 0u);
    EXPECT_EQ(table[inUp][0], 0u);
}

} // namespace
