#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "Unit1Stored.h"
#include "input/KeyTable.h"

namespace {

using namespace input;

TEST(KeyTable, StoredFormIs432LittleEndianBytes)
{
    const StoredKeyAssigns stored = Form1KeyAssigns();
    ASSERT_EQ(stored.size(), 432u);

    // Row r, slot s starts at byte (r * 3 + s) * 4, low byte first.
    auto code = [&](int row, int slot) {
        const std::size_t at = static_cast<std::size_t>(row * 3 + slot) * 4;
        return std::array<std::uint8_t, 4>{stored[at], stored[at + 1], stored[at + 2], stored[at + 3]};
    };
    using Bytes = std::array<std::uint8_t, 4>;
    EXPECT_EQ(code(inUp, 0), (Bytes{0x4B, 0, 0, 0}));
    EXPECT_EQ(code(inUp, 2), (Bytes{0x68, 0, 0, 0}));
    EXPECT_EQ(code(inRight, 1), (Bytes{0x27, 0, 0, 0}));
    EXPECT_EQ(code(inButton2, 1), (Bytes{0x0D, 0, 0, 0}));
    EXPECT_EQ(code(inButton9, 0), (Bytes{0x71, 0, 0, 0}));
    EXPECT_EQ(code(inButton32, 2), (Bytes{0, 0, 0, 0}));
}

TEST(KeyTable, TheFormsTableHoldsKeysOnlyInTheListedRows)
{
    const KeyAssigns table = DecodeKeyAssigns(Form1KeyAssigns());
    const std::pair<TInputState, KeyAssignRow> listed[] = {
        // clang-format off
        {inUp, {0x4B, 0x26, 0x68}},    {inDown, {0x4A, 0x28, 0x62}},
        {inLeft, {0x48, 0x25, 0x64}},  {inRight, {0x4C, 0x27, 0x66}},
        {inButton1, {0x5A, 0x20, 0}},  {inButton2, {0x58, 0x0D, 0}},
        {inButton9, {0x71, 0, 0}},
        // clang-format on
    };
    KeyAssigns expected{};
    for (const auto& [member, row] : listed)
        expected[member] = row;
    EXPECT_EQ(table, expected);
}

TEST(KeyTable, DecodesEachCodeLowByteFirst)
{
    std::array<std::uint8_t, StoredKeyAssignsSize> bytes{};
    const std::size_t at = (inButton20 * 3 + 1) * 4;
    bytes[at] = 0x78;
    bytes[at + 1] = 0x56;
    bytes[at + 2] = 0x34;
    bytes[at + 3] = 0x12;
    bytes[StoredKeyAssignsSize - 4] = 0xFF; // last slot of the last row
    const KeyAssigns table = DecodeKeyAssigns(bytes);
    EXPECT_EQ(table[inButton20][1], 0x12345678u);
    EXPECT_EQ(table[inButton32][2], 0xFFu);
    EXPECT_EQ(table[inButton20][0], 0u);
    EXPECT_EQ(table[inUp][0], 0u);
}

} // namespace
