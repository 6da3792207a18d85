/*
 * Unpacks the stored key table row by row, slot by slot, reading four little-endian bytes per
 * slot; the 108 slots use up exactly the span's fixed size.
 */
#include "input/KeyTable.h"

namespace input {

KeyAssigns DecodeKeyAssigns(StoredKeyAssigns stored)
{
    KeyAssigns table{};
    std::size_t at = 0;
    for (KeyAssignRow& row : table) {
        for (std::uint32_t& code : row) {
            code = std::uint32_t{stored[at]} | std::uint32_t{stored[at + 1]} << 8 |
                   std::uint32_t{stored[at + 2]} << 16 | std::uint32_t{stored[at + 3]} << 24;
            at += 4;
        }
    }
    return table;
}

} // namespace input
