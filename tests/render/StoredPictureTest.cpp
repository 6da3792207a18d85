// Reading a picture from its stored form, and refusing malformed data.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/StoredPicture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian into four bytes starting at at.
void Set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes v little-endian into two bytes.
void Set16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Offsets of the header fields in the stored form, after the 5-byte class name.
// clang-format off
enum Field : std::size_t {
    // Each offset is 5 more than the field's place in the 40-byte header. For example, BitCount
    // sits at 5 + 14 = 19, and the rows begin at 5 + 40 = 45.
    HeaderSize = 5, Width = 9, Height = 13, Planes = 17, BitCount = 19, Compression = 21,
    SizeImage = 25, ColorsUsed = 37, Rows = 45
};
// clang-format on

// A 2 x 3 picture, bottom-up: each row is 6 bytes of pixels and 2 of padding.
// Pixel (x, y) has blue 10 * y + x, green 100 + that, red 200 + that.
Bytes Valid()
{
    Bytes b{4, 'T', 'D', 'I', 'B'};
    // Three rows of stride 8 (6 bytes of pixels padded to 8) come to 24 bytes.
    b.resize(Rows + 3 * 8, 0);
    Set32(b, HeaderSize, 40);
    Set32(b, Width, 2);
    Set32(b, Height, 3);
    Set16(b, Planes, 1);
    Set16(b, BitCount, 24);
    // This must equal rows times stride, 3 * 8; the data-size cases below change it to break that
    // match.
    Set32(b, SizeImage, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // The rows are bottom-up, so picture row y is stored row 2 - y; the top row, y 0,
            // lands at Rows + 16.
            const std::size_t at = Rows + (2 - y) * 8 + x * 3;
            const auto v = static_cast<std::uint8_t>(10 * y + x);
            // Each pixel is stored blue, then green, then red.
            b[at] = v;
            b[at + 1] = static_cast<std::uint8_t>(100 + v);
            b[at + 2] = static_cast<std::uint8_t>(200 + v);
        }
    // Rows + 6 is the first padding byte of the first stored row, which is picture row 2.
    b[Rows + 6] = 0xEE; // padding is skipped whatever it holds
    return b;
}

TEST(StoredPicture, ReadsBottomUpRowsTopFirstAndTopDownAlike)
{
    const TDIB dib = TDIB::ReadStored(Valid());
    ASSERT_EQ(dib.Width(), 2);
    ASSERT_EQ(dib.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            const int v = 10 * y + x;
            // Red goes in the low byte, as in a TColor; for example, x 1, y 2 gives v 21, so red
            // 221, green 121, blue 21.
            EXPECT_EQ(dib.Pixel(x, y), static_cast<TColor>((200 + v) | ((100 + v) << 8) | (v << 16)))
                << x << "," << y;
        }

    // The same rows stored top row first, as a negative height says.
    Bytes topDown = Valid();
    // A negative height marks the rows as stored top row first.
    Set32(topDown, Height, static_cast<std::uint32_t>(-3));
    // Swapping the first and third 8-byte rows reverses the three, and the middle row stays where
    // it is.
    for (int r = 0; r < 8; ++r)
        std::swap(topDown[Rows + r], topDown[Rows + 16 + r]);
    const TDIB flipped = TDIB::ReadStored(topDown);
    // The height reads as 3 even though it was stored as -3.
    ASSERT_EQ(flipped.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(flipped.Pixel(x, y), dib.Pixel(x, y));
}

TEST(StoredPicture, RefusesMalformedDataWithItsReason)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        // Only the start of the message is checked, so detail after it is allowed.
        const char* message;
    };
    const std::vector<Case> cases{
        {"no data", [](Bytes& b) { b.clear(); }, "Picture data is cut short"},
        // clang-format off
        {"other class", [](Bytes& b) { b[2] = 'B'; b[3] = 'M'; b[4] = 'P'; },
         "Picture class 'TBMP' is not TDIB"},
        // clang-format on
        {"class name length", [](Bytes& b) { b[0] = 3; }, "Picture class 'TDI' is not TDIB"},
        {"name longer than the data", [](Bytes& b) { b[0] = 255; }, "Picture data is cut short"},
        {"header size", [](Bytes& b) { Set32(b, HeaderSize, 12); }, "Bitmap header size 12 is not 40"},
        {"header cut short", [](Bytes& b) { b.resize(30); }, "Picture data is cut short"},
        {"planes", [](Bytes& b) { Set16(b, Planes, 2); }, "Bitmap has 2 planes, not 1"},
        {"8 bits", [](Bytes& b) { Set16(b, BitCount, 8); }, "Bitmap bit depth 8 is not 24"},
        {"32 bits", [](Bytes& b) { Set16(b, BitCount, 32); }, "Bitmap bit depth 32 is not 24"},
        {"run-length compression", [](Bytes& b) { Set32(b, Compression, 1); },
         "Bitmap compression 1 is not supported"},
        {"bit fields", [](Bytes& b) { Set32(b, Compression, 3); }, "Bitmap compression 3 is not supported"},
        {"colour table", [](Bytes& b) { Set32(b, ColorsUsed, 256); },
         "Bitmap has a colour table of 256 entries, none expected"},
        {"zero width", [](Bytes& b) { Set32(b, Width, 0); }, "Bitmap width 0 is not positive"},
        {"negative width", [](Bytes& b) { Set32(b, Width, static_cast<std::uint32_t>(-2)); },
         "Bitmap width -2 is not positive"},
        {"zero height", [](Bytes& b) { Set32(b, Height, 0); }, "Bitmap height is 0"},
        {"too wide", [](Bytes& b) { Set32(b, Width, 100000); }, "Bitmap of 100000 x 3 pixels is too large"},
        {"too high", [](Bytes& b) { Set32(b, Height, 0x80000000u); },
         "Bitmap of 2 x 2147483648 pixels is too large"},
        {"data size unpadded", [](Bytes& b) { Set32(b, SizeImage, 18); },
         "Bitmap data size 18 does not match 3 rows of 8 bytes"},
        {"data size zero", [](Bytes& b) { Set32(b, SizeImage, 0); },
         "Bitmap data size 0 does not match 3 rows of 8 bytes"},
        {"rows longer than the header says", [](Bytes& b) { b.resize(b.size() + 8, 0); },
         "Bitmap rows do not match their length: 32 bytes of rows, 24 expected"},
        {"rows cut short", [](Bytes& b) { b.pop_back(); },
         "Picture data is cut short: 24 more bytes needed at offset 45, 23 left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy of the valid data, so only one thing is wrong at a time.
        Bytes b = Valid();
        c.damage(b);
        try {
            TDIB::ReadStored(b);
            // Reached only when ReadStored returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const EInvalidGraphic& e) {
            // rfind from position 0 finds a match only at the start, so this checks that what()
            // begins with the expected message.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(StoredPicture, PictureKeepsItsContentWhenALoadFails)
{
    TPicture picture;
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width(), 0);
    // This gives the picture 2 by 3 content for the failed load to keep.
    picture.LoadFromStored(Valid());
    Bytes bad = Valid();
    // A bit depth of 16 makes ReadStored refuse the data.
    Set16(bad, BitCount, 16);
    EXPECT_THROW(picture.LoadFromStored(bad), EInvalidGraphic);
    // After the throw, the earlier 2 by 3 picture is still there and not emptied.
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 3);
}

} // namespace
