/*
 * Draws in the test process, with the program's own image list, font and canvas, the frame the
 * program should show for a tank pose, and compares screens read back against such frames.
 * ExpectedPictures loads every image once into a private state; Frame then redraws one shared
 * 800x600 surface per call and returns a copy of its pixels. FindPose ties the two together by
 * drawing the frames of successive poses until one matches the screen exactly, while
 * SettledScreen, WorstScaledBlock and BarPixels judge live X or Wayland screens.
 */
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "Harness.h"
#include "Unit1Stored.h"
#include "platform/sdl/SdlText.h"
#include "render/Canvas.h"
#include "render/ImageList.h"

namespace e2e {

// Counters 1 and 2 show t1 and 15 to 18 show t6; between them each run of three gives the next
// image, e.g. 7 gives (7 - 3) / 3 + 2 = 3, so t3.
std::string TrackImage(int trackFrame)
{
    if (trackFrame <= 2)
        return "t1";
    if (trackFrame >= 15)
        return "t6";
    return "t" + std::to_string((trackFrame - 3) / 3 + 2);
}

Pose AfterForwardSteps(int n)
{
    // Heading 0: five pixels up per step; the track counter starts at 1 and
    // goes round 1 ... 18.
    return Pose{TrackImage(n % 18 + 1), 400, 300 - 5 * n, 0};
}

Pose AfterBackwardSteps(int n) { return Pose{TrackImage(n % 18 + 1), 400, 300 + 5 * n, 0}; }

Pose AfterRightTurns(int n) { return Pose{"t1", 400, 300, 3 * n}; }

Pose AfterLeftTurns(int n) { return Pose{"t1", 400, 300, -3 * n}; }

// surface must stay declared before canvas, which is built from its address, and text before
// canvas too, since members are built in declaration order.
struct ExpectedPictures::State {
    TDXImageList list;
    platform::sdl::SdlText text;
    TDirectDrawSurface surface{LogicalWidth, LogicalHeight};
    TDirectDrawSurfaceCanvas canvas{&surface, text, 96};
    std::vector<std::uint16_t> back;
    std::map<std::string, std::vector<std::uint16_t>> images;
};

ExpectedPictures::ExpectedPictures() : state_(std::make_unique<State>())
{
    // The two list calls run in this order before any surface is read; the loop then copies each
    // image's pixels under its name.
    LoadForm1Images(state_->list);
    state_->list.DXDrawInitialized();
    state_->list.DXDrawSurfacesReady();
    for (int i = 0; i < state_->list.Items.Count(); ++i) {
        const TPictureCollectionItem& item = state_->list.Items[i];
        const TDirectDrawSurface& s = *item.Surface();
        state_->images[item.Name()].assign(s.Pixels(),
                                           s.Pixels() + static_cast<std::size_t>(s.Width()) * s.Height());
    }
    // at() throws if the list has no image named back.
    state_->back = state_->images.at("back");
}

ExpectedPictures::~ExpectedPictures() = default;

const std::vector<std::uint16_t>& ExpectedPictures::Back() const { return state_->back; }

const std::vector<std::uint16_t>& ExpectedPictures::Image(const std::string& name, int& width, int& height,
                                                          std::uint16_t& key) const
{
    const TPictureCollectionItem& item = state_->list.Items.ImageByName(name);
    width = item.Surface()->Width();
    height = item.Surface()->Height();
    key = item.Surface()->ColorKey();
    return state_->images.at(item.Name());
}

std::vector<std::uint16_t> ExpectedPictures::Frame(const Pose& pose, std::optional<int> fps)
{
    TDirectDrawSurface& s = state_->surface;
    TPictureCollection& items = state_->list.Items;
    s.Fill(0);
    items.ImageByName("back").Draw(s, 0, 0, 0);
    TPictureCollectionItem& tank = items.ImageByName(pose.Image);
    tank.DrawRotated(s, pose.X, pose.Y, tank.Width(), tank.Height(), 0, 0.5, 0.5, pose.Angle);
    TDirectDrawSurfaceCanvas& canvas = state_->canvas;
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clWhite;
    canvas.Font.SetSize(10);
    // The heading lands inside HeadingArea and the fps text inside FpsArea, which comparisons
    // usually skip.
    canvas.TextOut(250, 570, std::to_string(pose.Angle));
    if (fps)
        canvas.TextOut(50, 570, "fps:" + std::to_string(*fps));
    // The canvas context is released before the pixels are read out.
    canvas.ReleaseContext();
    return {s.Pixels(), s.Pixels() + static_cast<std::size_t>(s.Width()) * s.Height()};
}

namespace {
bool Skipped(const std::vector<Box>& skip, int x, int y)
{
    for (const Box& b : skip)
        if (b.Contains(x, y))
            return true;
    return false;
}
} // namespace

long Differences(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b, int width,
                 const std::vector<Box>& skip)
{
    // -1 marks screens of different sizes, e.g. an empty read, so it never equals 0.
    if (a.size() != b.size())
        return -1;
    long count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !Skipped(skip, static_cast<int>(i % width), static_cast<int>(i / width)))
            ++count;
    return count;
}

long DifferencesIn(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b, int width,
                   const Box& box)
{
    long count = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // Pixels past either buffer's end are not counted, so a box partly off the screen is
            // allowed.
            if (i < a.size() && i < b.size() && a[i] != b[i])
                ++count;
        }
    return count;
}

std::optional<Box> DifferenceBox(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b,
                                 int width, const std::vector<Box>& skip)
{
    // An empty result means either no difference or differing sizes.
    std::optional<Box> box;
    if (a.size() != b.size())
        return box;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
        if (a[i] == b[i] || Skipped(skip, x, y))
            continue;
        if (!box)
            box = Box{x, y, x + 1, y + 1};
        box->Left = std::min(box->Left, x);
        box->Top = std::min(box->Top, y);
        box->Right = std::max(box->Right, x + 1);
        box->Bottom = std::max(box->Bottom, y + 1);
    }
    return box;
}

std::optional<int> FindPose(ExpectedPictures& expected, const std::vector<std::uint16_t>& screen, int count,
                            Pose (*pose)(int))
{
    // n = 0 is the start pose itself, which is why callers also ask for at least one step or turn.
    for (int n = 0; n < count; ++n)
        if (Differences(screen, expected.Frame(pose(n)), LogicalWidth, {FpsArea}) == 0)
            return n;
    return std::nullopt;
}

std::vector<std::uint16_t> SettledScreen(XServer& server)
{
    using namespace std::chrono_literals;
    std::vector<std::uint16_t> last = server.Screen(), now;
    // Each poll sleeps 100 ms first and compares with the previous read, so two equal reads in a
    // row end the wait.
    const bool settled = WaitFor(5s, [&] {
        std::this_thread::sleep_for(100ms);
        now = server.Screen();
        const bool same = Differences(now, last, server.Width(), {FpsArea}) == 0;
        last = now;
        return same;
    });
    return settled ? now : std::vector<std::uint16_t>{};
}

namespace {
struct Mean {
    double R = 0, G = 0, B = 0;
};
Mean MeanOf(const std::vector<std::uint16_t>& pixels, int width, const Box& box)
{
    Mean m;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            const std::uint16_t p = pixels[static_cast<std::size_t>(y) * width + x];
            // Each RGB565 channel is widened to 8 bits, e.g. 0xFFFF gives R 248, G 252, B 248.
            m.R += (p >> 11) << 3;
            m.G += ((p >> 5) & 63) << 2;
            m.B += (p & 31) << 3;
        }
    const double n = static_cast<double>(box.Right - box.Left) * (box.Bottom - box.Top);
    return {m.R / n, m.G / n, m.B / n};
}
} // namespace

double WorstScaledBlock(const std::vector<std::uint16_t>& screen, const std::vector<std::uint16_t>& frame,
                        std::string& where)
{
    // 160 = (1280 - 960) / 2, the left bar of 800 * 1.2 = 960 columns centred in 1280.
    constexpr int Left = 160;
    double worst = 0;
    if (screen.size() != 1280u * 720u)
        return 255;
    for (int by = 0; by < 15; ++by)
        for (int bx = 0; bx < 20; ++bx) {
            // Blocks 0 to 4 of the last row span x 0 to 200 and y 560 to 600, covering FpsArea.
            if (bx < 5 && by == 14)
                continue; // the frame-rate text
            const Mean want = MeanOf(frame, LogicalWidth, {bx * 40, by * 40, bx * 40 + 40, by * 40 + 40});
            const Mean got =
                MeanOf(screen, 1280, {Left + bx * 48, by * 48, Left + bx * 48 + 48, by * 48 + 48});
            const double off =
                std::max({std::abs(want.R - got.R), std::abs(want.G - got.G), std::abs(want.B - got.B)});
            if (off > worst) {
                worst = off;
                where = std::to_string(bx) + "," + std::to_string(by);
            }
        }
    return worst;
}

long BarPixels(const std::vector<std::uint16_t>& screen)
{
    long count = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (x < 160 || x >= 1120)
                count += screen[static_cast<std::size_t>(y) * 1280 + x] != 0;
    return count;
}

std::string KeepForInspection(const std::string& name, const std::vector<std::uint16_t>& pixels, int width,
                              int height)
{
    const char* dir = std::getenv("TEST_UNDECLARED_OUTPUTS_DIR");
    // An unset or empty variable falls back to /tmp.
    const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name + ".ppm";
    WritePpm(path, pixels, width, height);
    return path;
}

} // namespace e2e
