// The CPU presenter's course on scripted sinks, with surfaces in memory: the
// first sink of the row that can be had, every buffer of a sink brought up to
// date whatever order they take turns in, and the whole repaints.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/present/ChangeFinder.h"
#include "platform/sdl/CpuPresenter.h"
#include "platform/sdl/tests/WrittenPictures.h"

namespace {

using platform::RefreshTie;
using platform::present::ChangeFinder;
using platform::present::PixelRect;
using platform::present::PresenterKind;
using platform::present::Repaint;
using platform::present::Stale;
using platform::sdl::CpuPresenter;
using platform::sdl::Frame;
using platform::sdl::ShowResult;
using platform::sdl::Sink;
using platform::sdl::SinkMaker;
using platform::sdl::SinkOptions;
using platform::sdl::Taken;
using sdltest::Area;
using sdltest::Height;
using sdltest::SamePixels;
using sdltest::Surface;
using sdltest::WholeRepaint;
using sdltest::Width;

// What a scripted sink does, and what was asked of it.
struct Script {
    Sink::Made Made = Sink::Made::Yes;
    RefreshTie Tie = RefreshTie::Free;
    std::vector<Surface> Buffers;
    int Next = 0; // the buffer Take gives
    ShowResult HandOver = ShowResult::Shown;
    int Makes = 0;
    std::vector<std::vector<SDL_Rect>> Handed;
};

// Two sinks a row can name, each with its script.
Script scripts[2];

template <int N>
class ScriptedSink : public Sink {
public:
    PresenterKind Kind() const override
    {
        return N == 0 ? PresenterKind::Texture : PresenterKind::WindowSurface;
    }
    Made Make(SDL_Window*) override
    {
        ++scripts[N].Makes;
        return scripts[N].Made;
    }
    void Release(SDL_Window*) override {}
    Taken Take() override
    {
        Script& s = scripts[N];
        if (s.Buffers.empty())
            return {};
        return {s.Buffers[static_cast<std::size_t>(s.Next)].s, s.Next, static_cast<int>(s.Buffers.size()),
                ShowResult::NotShown};
    }
    ShowResult HandOver(const std::vector<SDL_Rect>& written,
                        const std::function<void(const Frame&)>& beforePresent) override
    {
        Script& s = scripts[N];
        if (beforePresent)
            beforePresent({nullptr, s.Buffers[static_cast<std::size_t>(s.Next)].s, &written, 0, 0});
        s.Handed.push_back(written);
        return s.HandOver;
    }
    RefreshTie Tie() const override { return scripts[N].Tie; }
};

template <int N>
std::unique_ptr<Sink> MakeScripted(const SinkOptions&)
{
    return std::make_unique<ScriptedSink<N>>();
}

constexpr SinkMaker Row[] = {MakeScripted<0>, MakeScripted<1>};

Surface Buffer(int w, int h)
{
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888));
}

class CpuPresenterTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (Script& s : scripts)
            s = Script{};
        // Make wants a window; the scripted sinks never touch it.
        window_ = reinterpret_cast<SDL_Window*>(&scripts);
    }
    void TearDown() override
    {
        for (Script& s : scripts)
            s = Script{};
    }
    // Shows frame n through the presenter with what changed since the last,
    // and settles the repaint as the display does: a show that failed makes
    // the next whole.
    ShowResult Show(CpuPresenter& presenter, int n)
    {
        frame_ = sdltest::Frame(n);
        const ShowResult result =
            presenter.Show(frame_.data(), Width, finder_.Find(frame_.data(), Width), repaint_);
        shownWith_ = repaint_;
        if (result == ShowResult::Shown)
            repaint_.Shown();
        else
            repaint_.Mark(Stale::ShowFailed);
        return result;
    }
    SDL_Window* window_ = nullptr;
    ChangeFinder finder_{Width, Height};
    Repaint repaint_;
    Repaint shownWith_; // the repaint as the last show left it
    std::vector<std::uint16_t> frame_;
};

TEST_F(CpuPresenterTest, TheFirstSinkOfTheRowThatCanBeHadIsMade)
{
    using Made = Sink::Made;
    struct Case {
        const char* Name;
        Made First, Second;
        bool IsMade;
        PresenterKind Kind;
        int SecondAsked;
    };
    const Case cases[] = {
        {"the first", Made::Yes, Made::Yes, true, PresenterKind::Texture, 0},
        {"the first not here: the second", Made::NotHere, Made::Yes, true, PresenterKind::WindowSurface, 1},
        {"the first failed: none, and the second not asked", Made::Failed, Made::Yes, false,
         PresenterKind::WindowSurface, 0},
        {"neither here", Made::NotHere, Made::NotHere, false, PresenterKind::WindowSurface, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        scripts[0].Made = c.First;
        scripts[1].Made = c.Second;
        CpuPresenter presenter(Row);
        EXPECT_EQ(presenter.Make(window_, Width, Height), c.IsMade) << c.Name;
        EXPECT_EQ(presenter.Kind(), c.Kind) << c.Name;
        EXPECT_EQ(scripts[0].Makes, 1) << c.Name;
        EXPECT_EQ(scripts[1].Makes, c.SecondAsked) << c.Name;
    }
}

// Buffers that take turns in any order (the compositor holds some of them a
// while): after every show the buffer handed over holds exactly a whole
// repaint of its picture, though only what it owes was written.
TEST_F(CpuPresenterTest, EveryBufferHoldsItsPictureWhateverOrderTheyTakeTurnsIn)
{
    constexpr int W = 1280, H = 720;
    const PixelRect dest{160, 0, 960, 720};
    for (int i = 0; i < 3; ++i)
        scripts[0].Buffers.push_back(Buffer(W, H));
    CpuPresenter presenter(Row);
    ASSERT_TRUE(presenter.Make(window_, Width, Height));
    const int turns[] = {0, 1, 2, 0, 0, 2, 1, 1, 0, 2, 2, 2, 1, 0};
    long long afterFirstRound = 0;
    for (int n = 0; n < static_cast<int>(std::size(turns)); ++n) {
        scripts[0].Next = turns[n];
        ASSERT_EQ(Show(presenter, n), ShowResult::Shown) << n;
        const Surface expected = WholeRepaint(frame_, SDL_PIXELFORMAT_XRGB8888, W, H, dest);
        ASSERT_TRUE(SamePixels(scripts[0].Buffers[static_cast<std::size_t>(turns[n])].s, expected.s))
            << "picture " << n << " in buffer " << turns[n];
        if (n >= 3)
            afterFirstRound += Area(scripts[0].Handed.back());
    }
    const SDL_Rect placed = presenter.PictureRect();
    EXPECT_TRUE(placed.x == dest.X && placed.y == dest.Y && placed.w == dest.Width &&
                placed.h == dest.Height);
    EXPECT_LT(afterFirstRound, 11LL * W * H / 10) << "a tenth of the screen a picture at most";
}

TEST_F(CpuPresenterTest, ANewSizeANewSurfaceAFailedHandOverAndAStaleScreenRepaintWhole)
{
    scripts[0].Buffers.push_back(Buffer(1024, 768));
    CpuPresenter presenter(Row);
    ASSERT_TRUE(presenter.Make(window_, Width, Height));
    const auto whole = [&] {
        const SDL_Surface* s = scripts[0].Buffers[0].s;
        return Area(scripts[0].Handed.back()) == static_cast<long long>(s->w) * s->h;
    };
    ASSERT_EQ(Show(presenter, 0), ShowResult::Shown);
    EXPECT_TRUE(whole()) << "the first picture";
    ASSERT_EQ(Show(presenter, 1), ShowResult::Shown);
    EXPECT_FALSE(whole());

    scripts[0].HandOver = ShowResult::NotShown;
    EXPECT_EQ(Show(presenter, 2), ShowResult::NotShown);
    scripts[0].HandOver = ShowResult::Shown;
    ASSERT_EQ(Show(presenter, 3), ShowResult::Shown);
    EXPECT_TRUE(whole()) << "after a hand-over that failed";

    repaint_.Mark(Stale::WindowChanged);
    ASSERT_EQ(Show(presenter, 4), ShowResult::Shown);
    EXPECT_TRUE(whole()) << "after the display found the screen stale";

    scripts[0].Buffers.clear();
    scripts[0].Buffers.push_back(Buffer(1600, 1200));
    ASSERT_EQ(Show(presenter, 5), ShowResult::Shown);
    EXPECT_TRUE(whole()) << "on a surface of another size";
    EXPECT_TRUE(shownWith_.Has(Stale::NewPlace));
    EXPECT_EQ(presenter.PictureRect().w, 1600);
    const Surface expected = WholeRepaint(frame_, SDL_PIXELFORMAT_XRGB8888, 1600, 1200, {0, 0, 1600, 1200});
    EXPECT_TRUE(SamePixels(scripts[0].Buffers[0].s, expected.s));

    // Another surface of the same size holds nothing of ours.
    ASSERT_EQ(Show(presenter, 6), ShowResult::Shown);
    EXPECT_FALSE(whole());
    scripts[0].Buffers.clear();
    scripts[0].Buffers.push_back(Buffer(1600, 1200));
    ASSERT_EQ(Show(presenter, 7), ShowResult::Shown);
    EXPECT_TRUE(whole()) << "on another surface";
    EXPECT_TRUE(shownWith_.Has(Stale::NewSurface));
    EXPECT_FALSE(shownWith_.Has(Stale::NewPlace));
    const Surface again = WholeRepaint(frame_, SDL_PIXELFORMAT_XRGB8888, 1600, 1200, {0, 0, 1600, 1200});
    EXPECT_TRUE(SamePixels(scripts[0].Buffers[0].s, again.s));

    scripts[0].Buffers.clear();
    EXPECT_EQ(Show(presenter, 8), ShowResult::NotShown) << "no surface: the sink's own answer";
}

// On every tie the picture's place is found at the first show, on the
// surface taken then; making the sink takes none.
TEST_F(CpuPresenterTest, ThePictureIsPlacedAtTheFirstShowOnEveryTie)
{
    for (const RefreshTie tie : {RefreshTie::Frames, RefreshTie::Timed, RefreshTie::Free}) {
        SetUp();
        scripts[0].Tie = tie;
        scripts[0].Buffers.push_back(Buffer(1600, 1200));
        CpuPresenter presenter(Row);
        ASSERT_TRUE(presenter.Make(window_, Width, Height));
        EXPECT_EQ(presenter.Tie(), tie);
        EXPECT_EQ(presenter.PictureRect().w, 0);
        ASSERT_EQ(Show(presenter, 0), ShowResult::Shown);
        EXPECT_EQ(presenter.PictureRect().w, 1600);
    }
}

} // namespace
