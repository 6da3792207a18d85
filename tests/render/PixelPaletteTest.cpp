// The packed form the pictures are compiled in: every input comes back
// exactly, and a packed form that is not one is refused, never read past.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "assets/PixelPalette.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Repeat(const Bytes& unit, std::size_t times)
{
    Bytes out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

TEST(PixelPalette, EveryInputComesBackExactly)
{
    Bytes noise;
    std::uint32_t x = 12345;
    for (int i = 0; i < 1000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    Bytes field = Repeat({0x50, 0xa7, 0xaf}, 5000);
    field[3 * 2500 + 1] = 0x30; // a speck within it
    Bytes sixteen;
    for (std::uint8_t c = 0; c < 16; ++c)
        sixteen = sixteen + Repeat({c, static_cast<std::uint8_t>(c * 7), 0xee}, 3);
    // No head of up to 96 bytes leaves fewer than 17 colours behind.
    const Bytes seventeen = sixteen + Repeat({16, 112, 0xee}, 3) + sixteen;
    const Bytes header = {4, 'T', 'D', 'I', 'B', 40, 0, 0, 0, 32, 3, 0, 0};
    const struct {
        std::string Name;
        Bytes Input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {7}},
        {"two bytes", {7, 8}},
        {"one unit", {1, 2, 3}},
        {"a unit and a cut one", {1, 2, 3, 1, 2}},
        {"a run and a cut unit like it", {1, 2, 3, 1, 2, 3, 1, 2}},
        {"an odd count of units", Repeat({9, 9, 9}, 127) + Repeat({4, 5, 6}, 128) + Bytes{1, 2, 3}},
        {"a field with a speck", field},
        {"a header before a field", header + field},
        {"a header before a field and a cut unit", header + field + Bytes{0x50}},
        {"sixteen colours", sixteen},
        {"seventeen colours", seventeen},
        {"noise", noise},
    };
    for (const auto& c : cases) {
        const Bytes packed = assets::PackPixels(c.Input);
        const auto back = assets::UnpackPixels(packed);
        ASSERT_TRUE(back.has_value()) << c.Name;
        EXPECT_EQ(*back, c.Input) << c.Name;
    }
    // What it is for: a field of few colours takes half a byte a pixel, after
    // its header as it is; what has too many colours stays as it is.
    EXPECT_LT(assets::PackPixels(header + field).size(), header.size() + 5000 / 2 + 20);
    EXPECT_LT(assets::PackPixels(sixteen).size(), sixteen.size());
    EXPECT_EQ(assets::PackPixels(seventeen).size(), seventeen.size() + 8);
    EXPECT_EQ(assets::PackPixels(noise).size(), noise.size() + 8);
}

TEST(PixelPalette, AFormThatIsNotOneIsRefused)
{
    const Bytes good = assets::PackPixels(Repeat({1, 2, 3}, 200) + Bytes{4, 5, 6, 7});
    ASSERT_LT(good.size(), 200u); // packed to indices, not kept as it is
    const Bytes kept = assets::PackPixels(Bytes{1, 2, 3, 4});
    Bytes badIndex = good;
    badIndex.back() = 0x0f; // an index beyond the palette of 3
    Bytes badPad = assets::PackPixels(Repeat({1, 2, 3}, 3));
    badPad.back() |= 0x10; // the high four bits after an odd last index
    const struct {
        std::string Name;
        Bytes Packed;
    } cases[] = {
        {"no size", {1, 0, 0}},
        {"no head's length", {3, 0, 0, 0, 3, 0, 0}},
        {"a head beyond the size", {3, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4}},
        {"a head cut short", {3, 0, 0, 0, 3, 0, 0, 0, 1, 2}},
        {"a head with bytes left over", kept + Bytes{1}},
        {"no palette", {3, 0, 0, 0, 0, 0, 0, 0}},
        {"a palette of 17", {3, 0, 0, 0, 0, 0, 0, 0, 16, 1, 2, 3, 0}},
        {"a palette cut short", {3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4}},
        {"indices cut short", Bytes(good.begin(), good.end() - 1)},
        {"indices left over", good + Bytes{0}},
        {"an index beyond the palette", badIndex},
        {"high bits after an odd last index", badPad},
        {"a size with nothing", {0, 1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(assets::UnpackPixels(c.Packed).has_value()) << c.Name;
    EXPECT_TRUE(assets::UnpackPixels(good).has_value());
    EXPECT_TRUE(assets::UnpackPixels(kept).has_value());
}

// Each compiled-in picture unpacks to the very bytes of the stored form the
// build wrote from its BMP file (the .dib beside the packed form).
TEST(PixelPalette, EveryPictureUnpacksToItsStoredForm)
{
    const std::pair<assets::Picture, const char*> pictures[] = {
        {assets::Picture::t1, "t1"},     {assets::Picture::t2, "t2"}, {assets::Picture::t3, "t3"},
        {assets::Picture::t4, "t4"},     {assets::Picture::t5, "t5"}, {assets::Picture::t6, "t6"},
        {assets::Picture::back, "back"},
    };
    for (const auto& [picture, name] : pictures) {
        const std::string file = std::string(PROJECT1_STORED_PICTURES) + "/" + name + ".dib";
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << "cannot read " << file;
        const Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto stored = assets::StoredPicture(picture);
        ASSERT_GT(stored.size(), 45u) << name;
        EXPECT_EQ(stored[0], 4) << name; // the class name "TDIB" first
        EXPECT_EQ(std::string(stored.begin() + 1, stored.begin() + 5), "TDIB") << name;
        EXPECT_EQ(Bytes(stored.begin(), stored.end()), written) << name;
        // Asked again, the same bytes, where they were.
        EXPECT_EQ(assets::StoredPicture(picture).data(), stored.data()) << name;
    }
}

} // namespace
