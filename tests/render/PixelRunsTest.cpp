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
#include "assets/PixelRuns.h"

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

TEST(PixelRuns, EveryInputComesBackExactly)
{
    Bytes noise;
    std::uint32_t x = 12345;
    for (int i = 0; i < 1000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<std::uint8_t>(x >> 24));
    }
    Bytes field = Repeat({0x50, 0xa7, 0xaf}, 5000); // a run longer than one LEB128 byte holds
    field[3 * 2500 + 1] = 0x30;                     // a speck within it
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
        {"a run of 127 and of 128", Repeat({9, 9, 9}, 127) + Repeat({4, 5, 6}, 128)},
        {"a field with a speck", field},
        {"noise", noise},
    };
    for (const auto& c : cases) {
        const Bytes packed = assets::PackPixelRuns(c.Input);
        const auto back = assets::UnpackPixelRuns(packed);
        ASSERT_TRUE(back.has_value()) << c.Name;
        EXPECT_EQ(*back, c.Input) << c.Name;
    }
    // The field is what it is for: 15,000 bytes in a few runs.
    EXPECT_LT(assets::PackPixelRuns(field).size(), 20u);
}

TEST(PixelRuns, AFormThatIsNotOneIsRefused)
{
    const Bytes good = assets::PackPixelRuns(Repeat({1, 2, 3}, 200) + Bytes{4, 5, 6, 7});
    const struct {
        std::string Name;
        Bytes Packed;
    } cases[] = {
        {"no size", {1, 0, 0}},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"bytes left over", good + Bytes{1, 1, 2, 3}},
        {"a count of 0", {3, 0, 0, 0, 0, 1, 2, 3}},
        {"a run beyond the size", {3, 0, 0, 0, 2, 1, 2, 3}},
        {"a count that never ends", {3, 0, 0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 1, 2, 3}},
        {"a count without its unit", {3, 0, 0, 0, 1, 1, 2}},
        {"a size with nothing", {0, 1, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(assets::UnpackPixelRuns(c.Packed).has_value()) << c.Name;
    EXPECT_TRUE(assets::UnpackPixelRuns(good).has_value());
}

// Each compiled-in picture unpacks to the very bytes of the stored form the
// build wrote from its BMP file (the .dib beside the packed .runs).
TEST(PixelRuns, EveryPictureUnpacksToItsStoredForm)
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
