// The expected pictures of the web build's run in Chromium (tests/web/run_page.mjs),
// drawn here with the program's own images and font as every end-to-end test
// draws them. The run hands over the canvas as it read it back, RGBA, and
// this program says what it shows:
//   project1_web_frames SCREEN.rgba WIDTH HEIGHT start|forward|back|right|left
// prints "differences <n>" (start: pixels unlike the start picture, the
// frame rate's text aside) or "pose <n>" (forward, back, right, left: how
// many steps forward or back, or turns, from the start it shows, or "pose
// none"), then "unsharp <n>": how many of the picture's pixels do not come
// out as one even block of the screen's pixels. The screen must be a whole
// multiple of 800x600.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Picture.h"

namespace {

int Fail(const std::string& why)
{
    std::cerr << "project1_web_frames: " << why << std::endl;
    return 2;
}

std::uint16_t Narrow(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Fail("usage: project1_web_frames SCREEN.rgba WIDTH HEIGHT start|forward|back|right|left");
    const int width = std::stoi(argv[2]), height = std::stoi(argv[3]);
    const std::string mode = argv[4];
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> rgba{std::istreambuf_iterator<char>(in), {}};
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return Fail(std::string(argv[1]) + " does not hold " + argv[2] + "x" + argv[3] + " RGBA pixels");
    const int scale = width / e2e::LogicalWidth;
    if (scale < 1 || width != scale * e2e::LogicalWidth || height != scale * e2e::LogicalHeight)
        return Fail("the screen is no whole multiple of 800x600");

    // Each picture pixel is the block's top left pixel; a block that is not
    // even all through is a blurred one.
    std::vector<std::uint16_t> screen(static_cast<std::size_t>(e2e::LogicalWidth) * e2e::LogicalHeight);
    long unsharp = 0;
    for (int y = 0; y < e2e::LogicalHeight; ++y)
        for (int x = 0; x < e2e::LogicalWidth; ++x) {
            const auto at = [&](int dx, int dy) {
                return &rgba[(static_cast<std::size_t>(y * scale + dy) * width + x * scale + dx) * 4];
            };
            const std::uint8_t* first = at(0, 0);
            bool even = true;
            for (int dy = 0; dy < scale && even; ++dy)
                for (int dx = 0; dx < scale && even; ++dx)
                    even = std::equal(first, first + 3, at(dx, dy));
            unsharp += even ? 0 : 1;
            screen[static_cast<std::size_t>(y) * e2e::LogicalWidth + x] = Narrow(first);
        }

    e2e::ExpectedPictures expected;
    if (mode == "start") {
        std::cout << "differences "
                  << e2e::Differences(screen, expected.Frame(e2e::Pose{}), e2e::LogicalWidth, {e2e::FpsArea})
                  << "\n";
    } else if (mode == "forward" || mode == "back" || mode == "right" || mode == "left") {
        // The tank leaves the field after 60 steps; the heading comes round
        // after 85 turns.
        const auto n = mode == "forward" ? e2e::FindPose(expected, screen, 60, e2e::AfterForwardSteps)
                       : mode == "back"  ? e2e::FindPose(expected, screen, 60, e2e::AfterBackwardSteps)
                       : mode == "right" ? e2e::FindPose(expected, screen, 86, e2e::AfterRightTurns)
                                         : e2e::FindPose(expected, screen, 86, e2e::AfterLeftTurns);
        std::cout << "pose " << (n ? std::to_string(*n) : "none") << "\n";
    } else {
        return Fail("no such comparison: " + mode);
    }
    std::cout << "unsharp " << unsharp << std::endl;
    return 0;
}
