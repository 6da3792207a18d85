#include <gtest/gtest.h>

#include <chrono>

#include "Harness.h"
#include "assets/Pictures.h"
#include "render/StoredPicture.h"

using namespace std::chrono_literals;

namespace {

// Task bars and window switchers read the icon from _NET_WM_ICON: it must be
// there from the start, and be the tank of the first frame on a clear ground
// (at 128 px each frame pixel is a 3 x 3 block; the frame's drawn part,
// columns 3..37 and rows 1..42, starts at (11, 1)).
TEST(WindowIcon, TheWindowCarriesTheTankOfTheFirstFrame)
{
    e2e::XServer server(800, 600);
    ASSERT_TRUE(server.Ok());
    auto program = e2e::StartProgram(server);
    unsigned long window = 0;
    ASSERT_TRUE(e2e::WaitFor(10s, [&] { return (window = server.WindowOf(program->Pid())) != 0; }))
        << program->Stderr();

    const std::vector<unsigned long> icon = server.CardinalList(window, "_NET_WM_ICON");
    ASSERT_GE(icon.size(), 2u) << "no _NET_WM_ICON on the window";
    constexpr unsigned long size = 128;
    ASSERT_EQ(icon[0], size);
    ASSERT_EQ(icon[1], size);
    ASSERT_EQ(icon.size(), 2 + size * size);

    const TDIB t1 = TDIB::ReadStored(assets::StoredPicture(assets::Picture::t1));
    long wrong = 0, opaque = 0;
    for (int y = 0; y < static_cast<int>(size); ++y) {
        for (int x = 0; x < static_cast<int>(size); ++x) {
            const int fx = x < 11 ? -1 : 3 + (x - 11) / 3;
            const int fy = y < 1 ? -1 : 1 + (y - 1) / 3;
            const bool inside = fx >= 3 && fx <= 37 && fy >= 1 && fy <= 42;
            const TColor c = inside ? t1.Pixel(fx, fy) : 0xFFFFFFu;
            // $00BBGGRR to ARGB; white is the clear ground.
            const unsigned long want =
                c == 0xFFFFFFu ? 0ul : 0xFF000000ul | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
            const unsigned long got = icon[2 + y * size + x] & 0xFFFFFFFFul;
            wrong += got != want;
            opaque += got >> 24 == 0xFF;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(opaque, 10000); // the tank, not a clear square
}

} // namespace
