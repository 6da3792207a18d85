// The SDL display device on the dummy video driver, read back in RGB565.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/sdl/SdlDisplay.h"

namespace {

using platform::DisplayMode;

// Each test gets a fresh video subsystem on the dummy driver and an 800x600 borderless window.
// display_ is built before SetUp runs, but its lambda reads window_ only when called, so it sees
// the window made here.
class SdlDisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // With framebuffer acceleration off, SDL_GetWindowSurface gives a software surface, not
        // one backed by a renderer; that is where the CPU presenter writes and what ReadBack
        // reads.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        SDL_DisplayMode desktop;
        // Test sizes come from the desktop: half of it gives an exact 2x scale, and the whole of
        // it gives 1:1.
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        desktopWidth_ = desktop.w;
        desktopHeight_ = desktop.h;
    }
    void TearDown() override
    {
        // Close also runs for tests that never opened display_ or stopped midway; the display is
        // closed before its window is destroyed.
        display_.Close();
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // What the window shows (its own surface, where the CPU presenter
    // writes), as RGB565.
    std::vector<std::uint16_t> ReadBack(int& width, int& height)
    {
        platform::sdl::Frame frame;
        // A Frame built by hand with only Surface set lets the RGB565 readback read the window
        // surface outside any present.
        frame.Surface = SDL_GetWindowSurface(window_);
        EXPECT_NE(frame.Surface, nullptr) << SDL_GetError();
        std::vector<std::uint16_t> pixels;
        EXPECT_TRUE(frame.ReadRgb565(pixels, width, height)) << SDL_GetError();
        return pixels;
    }

    // A picture whose every pixel differs from its neighbours.
    static std::vector<std::uint16_t> Pattern(int width, int height)
    {
        std::vector<std::uint16_t> p(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p[static_cast<std::size_t>(y) * width + x] =
                    static_cast<std::uint16_t>((x * 2654435761u + y * 40503u) >> 7) | 1;
        return p;
    }

    bool Start(const DisplayMode& mode)
    {
        // The steps run in order and && stops at the first failure, so a false result does not say
        // which step failed.
        return display_.Open() == platform::OpenResult::Ok && display_.SetMode(mode) && display_.MakeScreen();
    }

    SDL_Window* window_ = nullptr;
    int desktopWidth_ = 0, desktopHeight_ = 0;
    platform::sdl::SdlDisplay display_{[this] { return window_; }};
};

TEST_F(SdlDisplayTest, OffersEverySizeAtSixteenBitsAndSetsOnlyThose)
{
    const std::vector<DisplayMode> modes = display_.Modes();
    // Three fixed sizes and the desktop's own size must all be in the list.
    for (const DisplayMode want :
         {DisplayMode{640, 480, 16}, DisplayMode{800, 600, 16}, DisplayMode{1024, 768, 16},
          DisplayMode{desktopWidth_, desktopHeight_, 16}})
        EXPECT_NE(std::find(modes.begin(), modes.end(), want), modes.end())
            << want.Width << "x" << want.Height;
    EXPECT_TRUE(
        std::all_of(modes.begin(), modes.end(), [](const DisplayMode& m) { return m.BitCount == 16; }));
    // The list is ordered by width, then by height.
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.Width, a.Height) < std::tie(b.Width, b.Height);
    }));

    ASSERT_EQ(display_.Open(), platform::OpenResult::Ok);
    // A 32-bit depth or a zero width is refused. The 16-bit 800x600 mode is set by switching the
    // window to desktop fullscreen, and Close switches it back.
    EXPECT_FALSE(display_.SetMode({800, 600, 32}));
    EXPECT_FALSE(display_.SetMode({0, 600, 16}));
    EXPECT_TRUE(display_.SetMode({800, 600, 16}));
    EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    display_.Close();
    EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // These are only required to be non-negative, so a driver that reports 0 passes.
    EXPECT_GE(display_.RefreshRate(), 0);
    EXPECT_GE(display_.PixelsPerInch(), 0);
    display_.PollRefresh();
    EXPECT_EQ(display_.Refresh().Tie, platform::RefreshTie::Free);
}

// The place a new presenter finds for the picture at its first show is no
// new way to the screen: the pacer keeps the grid the first show laid.
TEST_F(SdlDisplayTest, TheFirstShowsPlaceKeepsTheWayToTheScreen)
{
    const int w = desktopWidth_ / 2, h = desktopHeight_ / 2;
    ASSERT_TRUE(Start({w, h, 16}));
    display_.PollRefresh();
    // Path identifies the way pictures reach the screen. It must stay the same through the first
    // two shows, even though the first show places the picture, and change only after a whole
    // repaint.
    const std::uint32_t path = display_.Refresh().Path;
    const std::vector<std::uint16_t> picture = Pattern(w, h);
    ASSERT_TRUE(display_.ShowPicture(picture.data(), w, w, h, 0, 0));
    ASSERT_GT(display_.PictureRect().w, 0);
    display_.PollRefresh();
    EXPECT_EQ(display_.Refresh().Path, path);
    ASSERT_TRUE(display_.ShowPicture(picture.data(), w, w, h, 0, 0));
    display_.PollRefresh();
    EXPECT_EQ(display_.Refresh().Path, path);
    // A whole repaint (shown again, resized) is measured afresh.
    display_.RepaintWhole();
    display_.PollRefresh();
    EXPECT_NE(display_.Refresh().Path, path);
}

// Every reason the display knows of for a stale screen makes the next show
// whole, bars and all, and the show after it brings up to date only what
// changed.
TEST_F(SdlDisplayTest, EachReasonForAStaleScreenGivesOneWholeShow)
{
    using platform::present::Stale;
    const int w = desktopWidth_ / 2, h = desktopHeight_ / 2;
    ASSERT_TRUE(Start({w, h, 16}));
    std::vector<bool> whole;
    display_.BeforePresent = [&](const platform::sdl::Frame& frame) { whole.push_back(frame.Whole()); };
    std::vector<std::uint16_t> picture = Pattern(w, h);
    std::size_t n = 0;
    const auto show = [&] {
        // Each show flips bits in one more pixel. The index moves by a fixed step modulo the
        // picture size, so every show has something new to send.
        picture[(n++ * 7919) % picture.size()] ^= 0x0841; // one pixel more changed each time
        return display_.ShowPicture(picture.data(), w, w, h, 0, 0);
    };
    // Each entry pairs an action with the Stale reason that NextRepaint must carry after it.
    const struct {
        const char* Name;
        std::function<void()> Do;
        Stale Why;
    } reasons[] = {
        {"a new screen", [&] { ASSERT_TRUE(display_.MakeScreen()); }, Stale::FirstShow},
        {"an expose, a size change, the focus back", [&] { display_.RepaintWhole(); }, Stale::WindowChanged},
        {"a cleared screen", [&] { display_.ClearScreen(); }, Stale::Cleared},
        {"restored after a loss",
         [&] {
             display_.MarkLost();
             ASSERT_TRUE(display_.RestoreScreen());
         },
         Stale::NewPresenter},
    };
    // Two shows first, so the whole show that follows the first screen is already past when the
    // loop begins.
    ASSERT_TRUE(show());
    ASSERT_TRUE(show());
    for (const auto& r : reasons) {
        r.Do();
        EXPECT_TRUE(display_.NextRepaint().Has(r.Why)) << r.Name;
        // Only the two shows after the action are recorded: the first must be whole, the second
        // partial, and after them no whole repaint may be pending.
        whole.clear();
        ASSERT_TRUE(show()) << r.Name;
        ASSERT_TRUE(show()) << r.Name;
        ASSERT_EQ(whole.size(), 2u) << r.Name;
        EXPECT_TRUE(whole[0]) << r.Name;
        EXPECT_FALSE(whole[1]) << r.Name;
        EXPECT_FALSE(display_.NextRepaint().Whole()) << r.Name;
    }
}

TEST_F(SdlDisplayTest, AGpuChoiceThatCannotBeMadeFallsBackToTheCpuPresenter)
{
    // The dummy driver has no GL: the same picture through the CPU presenter.
    platform::sdl::SdlDisplay gpu([this] { return window_; },
                                  {platform::present::PresenterClass::Gpu, "opengl"});
    ASSERT_EQ(gpu.Open(), platform::OpenResult::Ok);
    ASSERT_TRUE(gpu.SetMode({desktopWidth_ / 2, desktopHeight_ / 2, 16}));
    ASSERT_TRUE(gpu.MakeScreen());
    // The class that was asked for stays in Choice, while the presenter actually in use is the
    // window surface.
    EXPECT_EQ(gpu.Choice().Class, platform::present::PresenterClass::Gpu);
    EXPECT_EQ(gpu.ActivePresenter(), platform::present::PresenterKind::WindowSurface);
    gpu.PollRefresh();
    EXPECT_EQ(gpu.Refresh().Tie, platform::RefreshTie::Free) << "the CPU presenter asks for no vsync";
    // A presenter made anew is another way to the screen: measured afresh.
    const std::uint32_t path = gpu.Refresh().Path;
    gpu.PollRefresh();
    EXPECT_EQ(gpu.Refresh().Path, path);
    // Losing and restoring the screen makes a new presenter, so the next poll reports a different
    // Path.
    gpu.MarkLost();
    ASSERT_TRUE(gpu.RestoreScreen());
    gpu.PollRefresh();
    EXPECT_NE(gpu.Refresh().Path, path);
    const std::vector<std::uint16_t> picture = Pattern(desktopWidth_ / 2, desktopHeight_ / 2);
    EXPECT_TRUE(
        gpu.ShowPicture(picture.data(), desktopWidth_ / 2, desktopWidth_ / 2, desktopHeight_ / 2, 0, 0));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    // At 2x, screen pixel (5,3) comes from picture pixel (5/2, 3/2) = (2,1).
    EXPECT_EQ(shown[static_cast<std::size_t>(3) * ow + 5],
              picture[static_cast<std::size_t>(1) * (desktopWidth_ / 2) + 2]);
    gpu.Close();
}

TEST_F(SdlDisplayTest, NoWindowCannotOpen)
{
    // The window getter returns null, so Open fails with CannotCreate and every later step fails
    // as well.
    platform::sdl::SdlDisplay none([] { return static_cast<SDL_Window*>(nullptr); });
    EXPECT_EQ(none.Open(), platform::OpenResult::CannotCreate);
    EXPECT_FALSE(none.SetMode({800, 600, 16}));
    EXPECT_FALSE(none.MakeScreen());
    const std::uint16_t pixel = 0;
    EXPECT_FALSE(none.ShowPicture(&pixel, 1, 1, 1, 0, 0));
}

// A failing call leaves its cause: our words for what failed, then SDL's own
// where SDL refused.
TEST_F(SdlDisplayTest, FailuresSayWhy)
{
    platform::sdl::SdlDisplay none([] { return static_cast<SDL_Window*>(nullptr); });
    EXPECT_EQ(none.Open(), platform::OpenResult::CannotCreate);
    EXPECT_EQ(none.LastFailure(), "there is no window");

    ASSERT_EQ(display_.Open(), platform::OpenResult::Ok);
    EXPECT_FALSE(display_.SetMode({800, 600, 32}));
    EXPECT_EQ(display_.LastFailure(), "800x600 32bit: only 16-bit modes are offered");
    // A 20000-pixel-wide surface is refused with the size in the message.
    EXPECT_FALSE(display_.MakeSurface(20000, 600));
    EXPECT_EQ(display_.LastFailure(), "20000x600: no surface of that size");
    const std::uint16_t pixel = 0;
    // The mode is set but MakeScreen never ran, so there is no screen to show on.
    EXPECT_FALSE(display_.ShowPicture(&pixel, 1, 1, 1, 0, 0));
    EXPECT_EQ(display_.LastFailure(), "there is no screen");

    platform::sdl::SdlWindow window(platform::sdl::FocusModel::SoleWindow);
    platform::WindowSettings tooLarge;
    tooLarge.ClientWidth = 20000;
    EXPECT_FALSE(window.Create(tooLarge));
    const std::string cause = window.LastFailure();
    // rfind with position 0 is a prefix test: our words come first, and SDL's own error text must
    // follow them.
    EXPECT_EQ(cause.rfind("the window cannot be made: ", 0), 0u) << cause;
    EXPECT_GT(cause.size(), std::string("the window cannot be made: ").size()) << "SDL's own words follow";
}

TEST_F(SdlDisplayTest, AWholeScaleCopiesEachPixelAsABlock)
{
    // Half the desktop each way: every picture pixel becomes a 2x2 block.
    const int w = desktopWidth_ / 2, h = desktopHeight_ / 2;
    ASSERT_TRUE(Start({w, h, 16}));
    const std::vector<std::uint16_t> picture = Pattern(w, h);
    ASSERT_TRUE(display_.ShowPicture(picture.data(), w, w, h, 0, 0));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    ASSERT_EQ(ow, 2 * w);
    ASSERT_EQ(oh, 2 * h);
    // Each screen pixel (x,y) must equal picture pixel (x/2, y/2), with nothing between blocks.
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x)
            ASSERT_EQ(shown[static_cast<std::size_t>(y) * ow + x],
                      picture[static_cast<std::size_t>(y / 2) * w + x / 2])
                << x << "," << y;
}

TEST_F(SdlDisplayTest, AnotherAspectStandsCentredBetweenBlackBars)
{
    // Twice as wide as high on the desktop: bars above and below.
    const int w = desktopWidth_, h = desktopWidth_ / 2;
    ASSERT_LT(h, desktopHeight_);
    ASSERT_TRUE(Start({w, h, 16}));
    const std::vector<std::uint16_t> picture = Pattern(w, h);
    ASSERT_TRUE(display_.ShowPicture(picture.data(), w, w, h, 0, 0));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    const int bar = (oh - h) / 2;
    EXPECT_EQ(display_.PictureRect().y, bar);
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            const std::uint16_t want =
                y < bar || y >= bar + h ? 0 : picture[static_cast<std::size_t>(y - bar) * w + x];
            ASSERT_EQ(shown[static_cast<std::size_t>(y) * ow + x], want) << x << "," << y;
        }
}

TEST_F(SdlDisplayTest, AFractionalScaleStaysSharp)
{
    // 800x600 on the desktop is not a whole multiple: nearest up, linear down.
    ASSERT_TRUE(Start({800, 600, 16}));
    // Four flat quadrants, a one-pixel white frame around the picture.
    std::vector<std::uint16_t> picture(800 * 600);
    const std::uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture[static_cast<std::size_t>(y) * 800 + x] = colours[(y >= 300) * 2 + (x >= 400)];
    ASSERT_TRUE(display_.ShowPicture(picture.data(), 800, 800, 600, 0, 0));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    const SDL_Rect r = display_.PictureRect();
    // Cross-multiplying checks that the picture's 4:3 aspect is kept exactly; at least one side of
    // the rectangle must fill the screen.
    EXPECT_EQ(static_cast<long long>(r.w) * 600, static_cast<long long>(r.h) * 800);
    EXPECT_TRUE(r.w == ow || r.h == oh);
    // Inside each quadrant, away from the seams, exactly its colour; blending
    // happens only within a pixel of a seam.
    int blended = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            // Each screen pixel is mapped back to the picture pixel it covers by integer scaling.
            // For example, with r.w = 1024, screen offset 512 maps to 512*800/1024 = 400, which is
            // the seam.
            const int px = (x - r.x) * 800 / r.w, py = (y - r.y) * 600 / r.h;
            const std::uint16_t got = shown[static_cast<std::size_t>(y) * ow + x];
            // Only pixels mapped within one picture pixel of either seam may be blended; blended
            // counts those whose colour is none of the four.
            const bool nearSeam = std::abs(px - 400) <= 1 || std::abs(py - 300) <= 1;
            if (!nearSeam)
                ASSERT_EQ(got, colours[(py >= 300) * 2 + (px >= 400)]) << x << "," << y;
            else
                blended += std::find(std::begin(colours), std::end(colours), got) == std::end(colours);
        }
    // The limit allows two screen pixels per screen row and per screen column of the picture.
    EXPECT_LE(blended, 2 * (r.w + r.h)); // at most a line of in-between pixels along each seam
}

TEST_F(SdlDisplayTest, AFractionalScaleKeepsThinLinesSolid)
{
    // One-pixel white lines every 8 columns on black. A plain linear stretch
    // would smear every line into grey; the sharp path keeps most at full white.
    ASSERT_TRUE(Start({800, 600, 16}));
    std::vector<std::uint16_t> picture(800 * 600, 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; x += 8)
            picture[static_cast<std::size_t>(y) * 800 + x] = 0xFFFF;
    ASSERT_TRUE(display_.ShowPicture(picture.data(), 800, 800, 600, 0, 0));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    const SDL_Rect r = display_.PictureRect();
    // Only the middle screen row of the picture is checked.
    const std::size_t row = static_cast<std::size_t>(r.y + r.h / 2) * ow;
    int solidLines = 0;
    for (int line = 0; line < 100; ++line) {
        bool solid = false;
        for (int x = r.x + line * 8 * r.w / 800 - 1; x <= r.x + line * 8 * r.w / 800 + 2; ++x)
            solid = solid || (x >= r.x && shown[row + x] == 0xFFFF);
        solidLines += solid;
    }
    // At least half of the lines must keep a pixel at full white.
    EXPECT_GE(solidLines, 50);
}

TEST_F(SdlDisplayTest, APictureSmallerThanTheScreenLandsAtItsPlaceOnBlack)
{
    // The mode matches the desktop, so the scale is 1:1 and screen pixels match picture pixels one
    // to one.
    ASSERT_TRUE(Start({desktopWidth_, desktopHeight_, 16}));
    const std::vector<std::uint16_t> picture = Pattern(100, 50);
    // Shown with a pitch wider than the picture, partly off the top.
    std::vector<std::uint16_t> pitched(120 * 50, 0xAAAA);
    for (int y = 0; y < 50; ++y)
        std::copy_n(picture.begin() + y * 100, 100, pitched.begin() + y * 120);
    // Placed at x 30 and y -10, the top 10 picture rows fall off the screen, so screen rows 0 to
    // 39 show picture rows 10 to 49.
    ASSERT_TRUE(display_.ShowPicture(pitched.data(), 120, 100, 50, 30, -10));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            // Everything in the checked 200x60 corner outside the placed picture must be black.
            const bool inside = x >= 30 && x < 130 && y < 40;
            const std::uint16_t want =
                inside ? picture[static_cast<std::size_t>(y + 10) * 100 + (x - 30)] : 0;
            ASSERT_EQ(shown[static_cast<std::size_t>(y) * ow + x], want) << x << "," << y;
        }
}

TEST_F(SdlDisplayTest, LostScreenShowsNothingUntilRestoredThenBlack)
{
    ASSERT_TRUE(Start({desktopWidth_, desktopHeight_, 16}));
    std::vector<std::uint16_t> full(static_cast<std::size_t>(desktopWidth_) * desktopHeight_, 0x5555);
    ASSERT_TRUE(display_.ShowPicture(full.data(), desktopWidth_, desktopWidth_, desktopHeight_, 0, 0));

    display_.MarkLost();
    EXPECT_TRUE(display_.ScreenLost());
    const std::uint16_t one = 0x1234;
    // While the screen is lost, showing fails instead of drawing.
    EXPECT_FALSE(display_.ShowPicture(&one, 1, 1, 1, 0, 0));
    ASSERT_TRUE(display_.RestoreScreen());
    EXPECT_FALSE(display_.ScreenLost());
    // After the restore, the screen is cleared and then shows one pixel at (0,0); the rest must be
    // black, so none of the earlier 0x5555 fill survives.
    display_.ClearScreen();
    ASSERT_TRUE(display_.ShowPicture(&one, 1, 1, 1, 0, 0));
    int ow = 0, oh = 0;
    const std::vector<std::uint16_t> shown = ReadBack(ow, oh);
    EXPECT_EQ(shown[0], 0x1234);
    EXPECT_TRUE(std::all_of(shown.begin() + 1, shown.end(), [](std::uint16_t p) { return p == 0; }));
}

} // namespace
