#pragma once
// The seven built-in pictures in their stored form (class name, bitmap header,
// pixel rows; render/StoredPicture reads it). Read by LoadForm1Images when
// the form makes its image list, and by the tests.

#include <cstdint>
#include <span>

namespace assets {

enum class Picture { t1, t2, t3, t4, t5, t6, back };

std::span<const std::uint8_t> StoredPicture(Picture picture);

} // namespace assets
