#pragma once
// The whole program's form on the scripted platform, for the frame and replay
// tests: the units initialised, the application and Form1 made and shown as
// the program's course does it, and ticks run one message-loop pass at a
// time. Alongside it, the expected picture built from the images and the fake
// text's box glyphs, independently of the tick's own drawing code.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Unit1.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"
#include "render/Canvas.h"
#include "render/ColorConversion.h"

namespace apptest {

// The direction keys, by their virtual-key codes.
inline constexpr int VkLeft = platform::vk::Left;
inline constexpr int VkUp = platform::vk::Up;
inline constexpr int VkRight = platform::vk::Right;
inline constexpr int VkDown = platform::vk::Down;

inline constexpr int VkK = platform::vk::K;             // forward, as Up
inline constexpr int VkNumpad8 = platform::vk::Numpad8; // forward
inline constexpr int VkNumpad6 = platform::vk::Numpad6; // right

// Runs of ticks with the keys held through them.
struct KeyRun {
    int Ticks;
    std::vector<int> Keys;
};

// The recorded drive (440 ticks) whose pictures the replay record holds:
// the tank stands, leaves the screen and comes back, turns both ways
// through whole circles, and every key binding has its turn.
inline const std::vector<KeyRun>& RecordedDrive()
{
    static const std::vector<KeyRun> drive = {
        {5, {}},                      // standing at the start
        {70, {VkUp}},                 // up and wholly off the top edge
        {70, {VkDown}},               // and back, in reverse
        {90, {VkUp, VkRight}},        // a circle, turning right through 258 to 0
        {40, {VkK}},                  // straight on
        {90, {VkDown, VkLeft}},       // backwards, turning left through -258 to 0
        {30, {VkLeft, VkRight}},      // both turns: standing
        {20, {VkUp, VkDown}},         // both directions: standing, treads running
        {25, {VkNumpad8, VkNumpad6}}, // the keypad
    };
    return drive;
}

inline constexpr int ScreenWidth = 800;
inline constexpr int ScreenHeight = 600;
// Where the status line lies: both texts start at y 570 and the fake text is
// 13 pixels high at font size 10 and 96 pixels per inch.
inline constexpr int StatusTop = 570;
inline constexpr int StatusHeight = 13;

class FormRig {
public:
    platform::fake::FakePlatform fake;

    FormRig() { fake.Clock.AutoAdvanceUs = 1000; }
    FormRig(const FormRig&) = delete;
    FormRig& operator=(const FormRig&) = delete;

    // Makes and shows the form; configure fake (modes, failures) before this.
    void Start()
    {
        course_.emplace(bundle_, "/usr/bin/Project1");
        app = &course_->Application();
        form = &course_->CreateMainForm();
        form->DXTimer1->OnTimer = [this](TObject& sender, int lagCount) {
            ++ticks;
            tickTimesUs.push_back(fake.Clock.nowUs);
            form->DXTimer1Timer(sender, lagCount);
            tankAfterTick.push_back(Tank);
            fpsAtTick.push_back(form->DXTimer1->FramesPerSecond());
        };
        form->Show();
    }

    // Exactly these keys held from now on.
    void Hold(std::initializer_list<int> keys)
    {
        fake.Keyboard.Keys.fill(false);
        for (const int key : keys)
            fake.Keyboard.Keys[static_cast<std::size_t>(key)] = true;
    }

    // Each run's keys held (and no others) through its ticks.
    void Drive(const std::vector<KeyRun>& runs)
    {
        for (const KeyRun& run : runs) {
            Hold({});
            for (const int key : run.Keys)
                fake.Keyboard.Keys[static_cast<std::size_t>(key)] = true;
            Tick(run.Ticks);
        }
    }

    // Runs message-loop passes until n more ticks have begun.
    void Tick(int n = 1)
    {
        const int target = ticks + n;
        for (int passes = 0; ticks < target; ++passes) {
            if (passes > 100000 || app->Terminated()) {
                ADD_FAILURE() << "the loop stopped ticking after " << ticks << " ticks";
                return;
            }
            app->HandleMessage();
        }
    }

    const platform::fake::FakeDisplay::Picture& Last() const { return fake.Display.Shown.back(); }
    const TDirectDrawSurface& Image(const char* name) const
    {
        return *form->DXImageList1->Items.ImageByName(name).Surface();
    }

    TApplication* app = nullptr;
    TForm1* form = nullptr;
    int ticks = 0;
    // Per tick: the fake clock when it began, the tank and the frame rate as it left them.
    std::vector<std::uint64_t> tickTimesUs;
    std::vector<sim::TankState> tankAfterTick;
    std::vector<std::int32_t> fpsAtTick;

private:
    platform::Platform bundle_ = fake.Bundle();
    std::optional<ProgramCourse> course_;
};

// A picture as expected, row after row.
struct Frame {
    int Width = ScreenWidth;
    int Height = ScreenHeight;
    std::vector<std::uint16_t> Pixels;

    std::uint16_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    void Put(int x, int y, std::uint16_t value)
    {
        if (x >= 0 && y >= 0 && x < Width && y < Height)
            Pixels[static_cast<std::size_t>(y) * Width + x] = value;
    }
};

inline Frame Copy(const TDirectDrawSurface& surface)
{
    Frame f{surface.Width(), surface.Height(), {}};
    f.Pixels.assign(surface.Pixels(), surface.Pixels() + surface.Width() * surface.Height());
    return f;
}

inline Frame Copy(const platform::fake::FakeDisplay::Picture& picture)
{
    return Frame{picture.Width, picture.Height, picture.Pixels};
}

// Where image pixel (i, j) of a 41 x 46 tank frame lands for the tank at
// (x, y), at the four quarter turns.
struct QuarterTurn {
    int Angle;
    int (*X)(int x, int i, int j);
    int (*Y)(int y, int i, int j);
};
inline constexpr QuarterTurn QuarterTurns[] = {
    {0, [](int x, int i, int) { return x - 20 + i; }, [](int y, int, int j) { return y - 23 + j; }},
    {64, [](int x, int, int j) { return x + 23 - j; }, [](int y, int i, int) { return y - 20 + i; }},
    {128, [](int x, int i, int) { return x + 20 - i; }, [](int y, int, int j) { return y + 23 - j; }},
    {192, [](int x, int, int j) { return x - 23 + j; }, [](int y, int i, int) { return y + 20 - i; }},
};

// The tank image's non-key pixels, placed by a quarter turn and cut at the edges.
inline void PutTank(Frame& f, const TDirectDrawSurface& tank, int x, int y, const QuarterTurn& turn)
{
    for (int j = 0; j < tank.Height(); ++j)
        for (int i = 0; i < tank.Width(); ++i)
            if (tank.Row(j)[i] != tank.ColorKey())
                f.Put(turn.X(x, i, j), turn.Y(y, i, j), tank.Row(j)[i]);
}

// The fake text service's glyphs at 13 pixels: a 6 x 13 box per character,
// one pixel apart, blanks empty; in white.
inline void PutText(Frame& f, int x, int y, const std::string& text)
{
    constexpr int cell = StatusHeight / 2;
    const std::uint16_t white = render::ColorToPixel(clWhite);
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == ' ')
            continue;
        for (int row = 0; row < StatusHeight; ++row)
            for (int col = 0; col < cell; ++col)
                f.Put(x + static_cast<int>(k) * (cell + 1) + col, y + row, white);
    }
}

inline void PutStatusLine(Frame& f, const std::string& angleText, std::int32_t fps)
{
    PutText(f, 250, StatusTop, angleText);
    PutText(f, 50, StatusTop, "fps:" + std::to_string(fps));
}

// Compares rows [top, bottom) of a shown picture with the expected one.
inline ::testing::AssertionResult SameRows(const Frame& shown, const Frame& expected, int top, int bottom)
{
    if (shown.Width != expected.Width || shown.Height != expected.Height)
        return ::testing::AssertionFailure() << "shown " << shown.Width << "x" << shown.Height
                                             << ", expected " << expected.Width << "x" << expected.Height;
    int wrong = 0;
    int firstX = -1, firstY = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shown.Width; ++x)
            if (shown.At(x, y) != expected.At(x, y) && wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << wrong << " pixels differ, the first at (" << firstX << ", " << firstY << "): shown 0x"
           << std::hex << shown.At(firstX, firstY) << ", expected 0x" << expected.At(firstX, firstY);
}

inline ::testing::AssertionResult SameFrame(const Frame& shown, const Frame& expected)
{
    return SameRows(shown, expected, 0, expected.Height);
}

} // namespace apptest
