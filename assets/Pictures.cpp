/*
 * Maps each Picture to its packed bytes, linked in as C symbols named after the picture with a
 * 64-bit size. StoredPicture unpacks a picture the first time it is asked for, keeps the result in
 * a static cache indexed by the enumerator, and returns a span into that cache, which stays valid
 * for the rest of the run. A picture that fails to unpack is kept as empty, so it is never
 * retried.
 */
#include "assets/Pictures.h"

#include <array>
#include <optional>

#include "assets/PixelPalette.h"

// Declares the byte array and its size for one picture name; the seven uses below must match the
// Picture enumerators.
#define PROJECT1_PICTURE(name)                                                                               \
    extern "C" const unsigned char project1_picture_##name[];                                                \
    extern "C" const std::uint64_t project1_picture_##name##_size;
PROJECT1_PICTURE(t1)
PROJECT1_PICTURE(t2)
PROJECT1_PICTURE(t3)
PROJECT1_PICTURE(t4)
PROJECT1_PICTURE(t5)
PROJECT1_PICTURE(t6)
PROJECT1_PICTURE(back)
#undef PROJECT1_PICTURE

namespace assets {

namespace {

// The packed form, as compiled in.
std::span<const std::uint8_t> PackedPicture(Picture picture)
{
#define PROJECT1_SPAN(name)                                                                                  \
    return { project1_picture_##name, static_cast<std::size_t>(project1_picture_##name##_size) }
    switch (picture) {
    case Picture::t1: PROJECT1_SPAN(t1);
    case Picture::t2: PROJECT1_SPAN(t2);
    case Picture::t3: PROJECT1_SPAN(t3);
    case Picture::t4: PROJECT1_SPAN(t4);
    case Picture::t5: PROJECT1_SPAN(t5);
    case Picture::t6: PROJECT1_SPAN(t6);
    case Picture::back: PROJECT1_SPAN(back);
    }
#undef PROJECT1_SPAN
    // Reached only by a value outside the seven enumerators; the empty span is shorter than eight
    // bytes, so UnpackPixels refuses it.
    return {};
}

} // namespace

std::span<const std::uint8_t> StoredPicture(Picture picture)
{
    // Each picture is unpacked once, when it is first asked for, and kept.
    static std::array<std::optional<UnpackedBytes>, 7> unpacked;
    // at() throws std::out_of_range for any value past the seventh slot rather than reading
    // outside the cache.
    auto& kept = unpacked.at(static_cast<std::size_t>(picture));
    if (!kept)
        kept = UnpackPixels(PackedPicture(picture));
    // A failed unpack leaves the slot empty; storing a zero-length result means later calls return
    // it without unpacking again.
    if (!kept)
        kept.emplace(0);
    return *kept;
}

} // namespace assets
