// The program's own frames, from a drive through the whole form on the
// scripted platform, shown the way a presenter that sends only what changed
// shows them: each frame's changed rectangles scaled onto the output kept from
// the frames before. After every frame that output equals a whole scale of
// the frame, at 1:1, at 2x and at fractional scales, in RGB565 and XRGB8888.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/FormRig.h"
#include "platform/present/ChangeFinder.h"
#include "platform/present/Rgb565.h"
#include "platform/present/SharpScaler.h"

namespace {

using apptest::FormRig;
using platform::present::ChangeFinder;
using platform::present::PixelRect;
using platform::present::SharpScaler;
using Picture = platform::fake::FakeDisplay::Picture;

// Standing, straight ahead and off the top edge, a circle turning right, back
// while turning left: the tank turns, moves, leaves the screen, and the
// status texts change.
std::vector<Picture> Drive()
{
    struct Run {
        int Ticks;
        std::vector<int> Keys;
    };
    const Run script[] = {
        {5, {}},
        {70, {apptest::VkUp}},
        {90, {apptest::VkUp, apptest::VkRight}},
        {90, {apptest::VkDown, apptest::VkLeft}},
        {20, {}},
    };
    FormRig rig;
    rig.Start();
    for (const Run& run : script) {
        rig.Hold({});
        for (const int key : run.Keys)
            rig.fake.Keyboard.Keys[static_cast<std::size_t>(key)] = true;
        rig.Tick(run.Ticks);
    }
    EXPECT_TRUE(rig.fake.MessageBox.Boxes.empty());
    return rig.fake.Display.Shown;
}

TEST(PartialReplay, ChangedRectanglesKeepTheOutputEqualToAWholeScale)
{
    const std::vector<Picture> frames = Drive();
    ASSERT_GE(frames.size(), 270u);
    for (const Picture& p : frames)
        ASSERT_TRUE(p.X == 0 && p.Y == 0 && p.Width == 800 && p.Height == 600);

    const std::pair<int, int> outputs[] = {{800, 600}, {1600, 1200}, {1024, 768}, {1440, 1080}};
    for (const auto& [ow, oh] : outputs) {
        const std::string size = std::to_string(ow) + "x" + std::to_string(oh);
        ChangeFinder finder(800, 600);
        SharpScaler scaler(800, 600, ow, oh);
        SharpScaler whole(800, 600, ow, oh);
        const auto count = static_cast<std::size_t>(ow) * oh;
        std::vector<std::uint16_t> kept(count, 0xDEAD), expected(count);
        std::vector<std::uint32_t> kept32(count, 0xDEADBEEF), expected32(count);
        long long scaledAfterFirst = 0;
        for (std::size_t n = 0; n < frames.size(); ++n) {
            const std::uint16_t* frame = frames[n].Pixels.data();
            for (const PixelRect& changed : finder.Find(frame, 800)) {
                const PixelRect cover = scaler.Cover(changed);
                scaler.ScaleRect(frame, 800, cover, kept.data(), ow);
                scaler.ScaleRect(frame, 800, cover, kept32.data(), ow);
                if (n > 0)
                    scaledAfterFirst += static_cast<long long>(cover.Width) * cover.Height;
            }
            whole.Scale(frame, 800, expected.data(), ow);
            platform::present::WidenRgb565AsSdl(expected.data(), expected32.data(), count);
            const auto at = std::mismatch(kept.begin(), kept.end(), expected.begin()).first - kept.begin();
            ASSERT_EQ(at, static_cast<std::ptrdiff_t>(count))
                << size << ", frame " << n + 1 << ": RGB565 differs at " << at % ow << "," << at / ow;
            const auto at32 =
                std::mismatch(kept32.begin(), kept32.end(), expected32.begin()).first - kept32.begin();
            ASSERT_EQ(at32, static_cast<std::ptrdiff_t>(count))
                << size << ", frame " << n + 1 << ": XRGB8888 differs at " << at32 % ow << "," << at32 / ow;
        }
        // And it was partial: after the first frame, a small share of the
        // output per frame (the tank's cells and the status line's).
        const double share =
            static_cast<double>(scaledAfterFirst) / (static_cast<double>(count) * (frames.size() - 1));
        EXPECT_LT(share, 0.1) << size;
    }
}

} // namespace
