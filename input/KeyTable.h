#pragma once
// Which keys set which input state. TKeyboard starts with DefaultKeyAssigns as
// its built-in table; TDXInput's constructor, as the form's settings load,
// replaces it with the form's stored table decoded by DecodeKeyAssigns. The two
// are the same table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "input/InputStates.h"

namespace input {

inline constexpr int KeySlots = 3;

// One row per input state, in member order; each slot a Windows virtual-key
// code from 1 to 255, or 0 for no key. Other codes never match.
using TKeyAssignRow = std::array<std::uint32_t, KeySlots>;
using TKeyAssigns = std::array<TKeyAssignRow, InputStateCount>;

// The stored form: 36 rows of three unsigned 32-bit little-endian codes, row
// after row, slot 1 first.
inline constexpr std::size_t StoredKeyAssignsSize = InputStateCount * KeySlots * 4;
using StoredKeyAssigns = std::span<const std::uint8_t, StoredKeyAssignsSize>;

// The keyboard's built-in table.
TKeyAssigns DefaultKeyAssigns();

// The table as the main form stores it.
StoredKeyAssigns FormKeyAssigns();

TKeyAssigns DecodeKeyAssigns(StoredKeyAssigns stored);

} // namespace input
