// The packed form the pictures are compiled in: every input comes back
// exactly, and a packed form that is not one is refused, never read past.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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
    std::uint32_t x = 12345;
    const auto next = [&x] {
        x = x * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(x >> 24);
    };
    Bytes noise;
    for (int i = 0; i < 1000; ++i)
        noise.push_back(next());
    // Eight colours at random: every question's odds stay open, so the coder
    // writes a byte every few units and carries into runs of 0xff.
    Bytes eightNoise;
    for (int i = 0; i < 6000; ++i) {
        const auto c = static_cast<std::uint8_t>(next() % 8);
        eightNoise = eightNoise + Bytes{c, static_cast<std::uint8_t>(c * 7), 0xee};
    }
    Bytes field = Repeat({0x50, 0xa7, 0xaf}, 5000);
    field[3 * 2500 + 1] = 0x30; // a speck within it
    Bytes eight;
    for (std::uint8_t c = 0; c < 8; ++c)
        eight = eight + Repeat({c, static_cast<std::uint8_t>(c * 7), 0xee}, 3);
    // No head of up to 96 bytes leaves fewer than 9 colours behind.
    const Bytes ninth = Repeat({8, 56, 0xee}, 3);
    const Bytes nine = eight + ninth + eight + ninth + eight;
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
        {"eight colours", eight},
        {"eight colours at random", eightNoise},
        {"nine colours", nine},
        {"noise", noise},
    };
    // The row only steers the odds: a row of one unit, one that cuts the
    // units in uneven rows, one longer than the input.
    for (const std::size_t row : {1u, 7u, 100u, 100000u})
        for (const auto& c : cases) {
            const Bytes packed = assets::PackPixels(c.Input, row);
            const auto back = assets::UnpackPixels(packed);
            ASSERT_TRUE(back.has_value()) << c.Name << ", row " << row;
            EXPECT_EQ(Bytes(back->begin(), back->end()), c.Input) << c.Name << ", row " << row;
        }
    // What it is for: a field of few colours takes next to nothing after its
    // header as it is; what has too many colours stays as it is.
    EXPECT_LT(assets::PackPixels(header + field, 100).size(), header.size() + 60);
    EXPECT_LT(assets::PackPixels(eight, 8).size(), eight.size());
    EXPECT_EQ(assets::PackPixels(nine, 8).size(), nine.size() + 8);
    EXPECT_EQ(assets::PackPixels(noise, 8).size(), noise.size() + 8);
}

// The odds come from the units above as well as the one before: columns of
// random colours, each the same all the way down, take a few bytes a row
// told their row, and the colours' whole randomness told a row of one.
TEST(PixelPalette, TheRowAboveSaysTheUnitBelow)
{
    constexpr std::size_t width = 200, height = 100;
    std::uint32_t x = 777;
    Bytes row;
    for (std::size_t i = 0; i < width; ++i) {
        x = x * 1103515245u + 12345u;
        const auto c = static_cast<std::uint8_t>((x >> 24) % 4);
        row = row + Bytes{c, 0x40, static_cast<std::uint8_t>(0x80 + c)};
    }
    const Bytes columns = Repeat(row, height);
    const std::size_t told = assets::PackPixels(columns, width).size();
    const std::size_t untold = assets::PackPixels(columns, 1).size();
    EXPECT_LT(told, width + height * 2);
    EXPECT_GT(untold, width * height * 2 / 8 * 3 / 4); // near two bits a unit
    const auto back = assets::UnpackPixels(assets::PackPixels(columns, width));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(Bytes(back->begin(), back->end()), columns);
}

TEST(PixelPalette, AFormThatIsNotOneIsRefused)
{
    const Bytes good = assets::PackPixels(Repeat({1, 2, 3}, 200) + Bytes{4, 5, 6, 7}, 10);
    ASSERT_LT(good.size(), 200u); // packed to indices, not kept as it is
    const Bytes kept = assets::PackPixels(Bytes{1, 2, 3, 4}, 1);
    // Where the coded indices start: after the sizes, the head, the
    // palette's length and units, and the row's length.
    const std::size_t coded = 8 + good[4] + 1 + 3 * (good[8 + good[4]] + std::size_t{1}) + 4;
    Bytes badStart = good;
    badStart[coded] = 1; // a coded form's first byte is 0
    Bytes noRow = good;
    std::fill_n(noRow.begin() + static_cast<std::ptrdiff_t>(coded) - 4, 4, 0);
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
        {"a palette of 9", {3, 0, 0, 0, 0, 0, 0, 0, 8, 1, 2, 3, 0}},
        {"a palette cut short", {3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4}},
        {"no row's length", {3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1, 0}},
        {"a row of no units", noRow},
        {"no indices", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(coded))},
        {"indices cut short", Bytes(good.begin(), good.end() - 1)},
        {"indices left over", good + Bytes{0}},
        {"indices that do not start with 0", badStart},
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
