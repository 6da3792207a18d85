#pragma once
// Which keys set which input state. TDXInput's constructor is handed the form's
// stored table and gives the keyboard that table, decoded by DecodeKeyAssigns.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "input/InputStates.h"

namespace input {

inline constexpr int KeySlots = 3;

// One row per input state, in member order; each slot a Windows virtual-key
// code from 1 to 255, or 0 for no key. Other codes never match.
using KeyAssignRow = std::array<std::uint32_t, KeySlots>;
using KeyAssigns = std::array<KeyAssignRow, InputStateCount>;

// The stored form: 36 rows of three unsigned 32-bit little-endian codes, row
// after row, slot 1 first.
inline constexpr std::size_t StoredKeyAssignsSize = InputStateCount * KeySlots * 4;
using StoredKeyAssigns = std::span<const std::uint8_t, StoredKeyAssignsSize>;

KeyAssigns DecodeKeyAssigns(StoredKeyAssigns stored);

} // namespace input
