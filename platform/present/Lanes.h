#pragma once
// Eight 16-bit pixels at a time, through the vector extensions of GCC and
// Clang (the compiler uses whatever vector unit the target has, or plain
// code). Used by the sharp scaler's mixing and the widening to XRGB8888.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::present {

using Lanes = std::uint16_t __attribute__((vector_size(16)));
inline constexpr std::size_t LaneCount = sizeof(Lanes) / sizeof(std::uint16_t);

inline Lanes Load(const std::uint16_t* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(std::uint16_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
// Four XRGB8888 pixels, as eight 16-bit halves (low half first).
inline void Store(std::uint32_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

} // namespace platform::present
