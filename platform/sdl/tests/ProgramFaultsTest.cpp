#include <gtest/gtest.h>

#include <SDL.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "Unit1.h"
#include "platform/UnpacedDisplay.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

// The keyboard is read once per tick: this one reads nothing and runs the
// test's script at the ticks it names, on the loop's own thread.
class TickScript : public platform::IKeyboard {
public:
    bool Read(platform::KeyArray& keys) override
    {
        keys.fill(false);
        const auto step = steps.find(reads_++);
        if (step != steps.end())
            step->second();
        return true;
    }
    std::map<long, std::function<void()>> steps;
    long Reads() const { return reads_; }

private:
    std::atomic<long> reads_{0}; // read 0 is the poll at start-up
};

void PushQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

struct VirtualStick {
    int index = -1;
    SDL_Joystick* handle = nullptr;
    void Plug()
    {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 32, 0);
        handle = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    }
    void Push(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(handle, axis, value); }
    void Unplug()
    {
        SDL_JoystickClose(handle);
        handle = nullptr;
        SDL_JoystickDetachVirtual(index);
    }
};

class ProgramFaults : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    // Runs the whole program on the dummy driver with the script as keyboard.
    int Run(TickScript& script)
    {
        platform::sdl::SdlPlatform sdl;
        if (!sdl.Ok()) {
            ADD_FAILURE() << sdl.Error();
            return -1;
        }
        if (SDL_NumJoysticks() != 0) {
            skipped_ = true;
            return 0;
        }
        const platform::Platform real = sdl.Bundle();
        sdlDisplay_ = dynamic_cast<platform::sdl::SdlDisplay*>(&real.Display);
        platform::UnpacedDisplay display(real.Display);
        platform::Platform bundle = real.With(display).With(script);
        return RunProgram(bundle, "/usr/bin/Project1");
    }
    bool skipped_ = false;
    platform::sdl::SdlDisplay* sdlDisplay_ = nullptr;
};

void PushEvent(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

// SDL's resets, as Direct3D and Android send them: lost render targets only
// need the frame drawn again; a lost device is made again through the lost
// and restored path, images and all, and the picture is the same.
TEST_F(ProgramFaults, RenderResetsRepaintOrRebuildAndThePictureStaysTheSame)
{
    TickScript script;
    std::map<int, std::vector<std::uint16_t>> frames;
    std::map<int, const void*> presenters;
    const auto keep = [&](int at) {
        sdlDisplay_->BeforePresent = [&, at](const platform::sdl::Frame& frame) {
            int w = 0, h = 0;
            std::vector<std::uint16_t> pixels;
            EXPECT_TRUE(frame.ReadRgb565(pixels, w, h));
            frames[at] = std::move(pixels);
            sdlDisplay_->BeforePresent = nullptr;
        };
        presenters[at] = sdlDisplay_->ActivePresenterObject();
    };
    script.steps[5] = [&] { keep(5); };
    script.steps[6] = [&] { PushEvent(SDL_RENDER_TARGETS_RESET); };
    script.steps[8] = [&] { keep(8); };
    script.steps[9] = [&] { PushEvent(SDL_RENDER_DEVICE_RESET); };
    script.steps[12] = [&] {
        keep(12);
        PushQuit();
    };
    ASSERT_EQ(Run(script), 0);
    if (skipped_)
        GTEST_SKIP() << "a real joystick is attached";
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FALSE(frames[5].empty());
    EXPECT_TRUE(frames[8] == frames[5]) << "after the render targets were reset";
    EXPECT_TRUE(frames[12] == frames[5]) << "after the device was reset";
    EXPECT_EQ(presenters[8], presenters[5]) << "lost render targets need no new presenter";
    EXPECT_NE(presenters[12], nullptr);
}

void PushWindowEvent(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID =
        SDL_GetWindowID(SDL_GetWindowFromID(1) ? SDL_GetWindowFromID(1) : SDL_GetKeyboardFocus());
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Wherever the screen may not hold the last picture, the next picture that
// reaches it is whole (the repaint the event causes, or the next tick's);
// between such events only what changed is sent.
TEST_F(ProgramFaults, EveryEventThatMayLeaveTheScreenStaleIsFollowedByAWholeRepaint)
{
    struct Case {
        const char* Name;
        std::function<void()> Push;
    };
    const Case cases[] = {
        {"expose", [] { PushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }},
        {"size change", [] { PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED); }},
        {"focus back",
         [] {
             PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
             PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
             PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
         }},
        {"render targets reset", [] { PushEvent(SDL_RENDER_TARGETS_RESET); }},
        {"end of a loss", [] { PushEvent(SDL_RENDER_DEVICE_RESET); }},
    };
    TickScript script;
    // Per picture shown: the ticks begun by then, and whether it was whole.
    std::vector<std::pair<long, bool>> shown;
    script.steps[1] = [&] {
        sdlDisplay_->BeforePresent = [&](const platform::sdl::Frame& f) {
            shown.emplace_back(script.Reads(), f.Whole());
        };
    };
    constexpr long First = 10, Apart = 10;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        script.steps[First + Apart * static_cast<long>(i)] = cases[i].Push;
    script.steps[First + Apart * static_cast<long>(std::size(cases))] = [] { PushQuit(); };
    ASSERT_EQ(Run(script), 0);
    if (skipped_)
        GTEST_SKIP() << "a real joystick is attached";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const long pushed = First + Apart * static_cast<long>(i); // during this tick, before its picture
        // The pictures after the one of the tick that pushed the event, up
        // to the next tick's.
        std::vector<bool> after;
        bool seenOwn = false;
        for (const auto& [reads, whole] : shown) {
            if (reads == pushed + 1 && !seenOwn) {
                seenOwn = true;
                EXPECT_FALSE(whole) << cases[i].Name << ": the picture before the event is partial";
                continue;
            }
            if (seenOwn && reads <= pushed + 2)
                after.push_back(whole);
        }
        ASSERT_FALSE(after.empty()) << cases[i].Name;
        EXPECT_TRUE(after.front()) << cases[i].Name << ": the next picture is whole";
    }
}

TEST_F(ProgramFaults, AStickUnpluggedWhileHeldForwardStopsTheTankAndDrivesAgainWhenBack)
{
    TickScript script;
    VirtualStick stick;
    std::map<const char*, int> y;
    script.steps[1] = [&] {
        stick.Plug();
        stick.Push(SDL_CONTROLLER_AXIS_LEFTY, -32768); // forward
    };
    script.steps[40] = [&] {
        y["held"] = TankY;
        stick.Unplug();
    };
    script.steps[42] = [&] { y["unplugged"] = TankY; };
    script.steps[80] = [&] {
        y["still"] = TankY;
        stick.Plug();
        stick.Push(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    };
    script.steps[120] = [&] {
        y["back"] = TankY;
        stick.Unplug();
        PushQuit();
    };
    ASSERT_EQ(Run(script), 0);
    if (skipped_)
        GTEST_SKIP() << "a real joystick is attached";
    EXPECT_LT(y["held"], 300 - 100) << "driving forward moves the tank up";
    EXPECT_EQ(y["still"], y["unplugged"]) << "no stick, no motion";
    EXPECT_LT(y["back"], y["still"] - 100) << "plugged back, it drives again";
}

// A joystick subsystem that cannot start is no reason not to run: the
// program drives by the keyboard, with one line on standard error.
TEST(ProgramWithoutJoystick, AJoystickThatCannotStartLeavesTheKeyboard)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    platform::sdl::SdlPlatform sdl("Project1", [](std::uint32_t) {
        SDL_SetError("no joystick driver here");
        return -1;
    });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sdl.Ok()) << sdl.Error();
    EXPECT_EQ(said,
              "Project1: no joystick (cause: the joystick cannot be started: no joystick driver here)\n");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);

    // Up held for the first 40 ticks, then the end.
    struct UpHeld : platform::IKeyboard {
        bool Read(platform::KeyArray& keys) override
        {
            keys.fill(false);
            keys[platform::vk::Up] = reads < 40;
            if (++reads == 41)
                PushQuit();
            return true;
        }
        int reads = 0;
    } keyboard;
    const platform::Platform real = sdl.Bundle();
    platform::UnpacedDisplay display(real.Display);
    platform::Platform bundle = real.With(display).With(keyboard);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(bundle, "/usr/bin/Project1"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_LT(TankY, 300 - 50) << "driven forward by the keyboard";
}

// Processor time of one thread, in milliseconds.
double ThreadCpuMs(pthread_t thread)
{
    clockid_t id;
    timespec t{};
    if (pthread_getcpuclockid(thread, &id) != 0 || clock_gettime(id, &t) != 0)
        return -1;
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

TEST_F(ProgramFaults, AnInactiveLoopLetsTheStickGoAndWaits)
{
    TickScript script;
    VirtualStick stick;
    const pthread_t loop = pthread_self();
    std::atomic<double> awayCpuMs{-1};
    std::atomic<int> openWhileAway{-1};
    std::atomic<long> ticksAway{-1};
    std::thread away;
    int openAgain = -1;
    SDL_JoystickID id = -1;
    script.steps[1] = [&] {
        stick.Plug();
        id = SDL_JoystickInstanceID(stick.handle);
        SDL_JoystickClose(stick.handle); // only the program holds it now
        stick.handle = nullptr;
    };
    script.steps[5] = [&] {
        // Another program takes the focus: the window is told so, as the
        // window system would tell it.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID =
            SDL_GetWindowID(SDL_GetKeyboardFocus() ? SDL_GetKeyboardFocus() : SDL_GetWindowFromID(1));
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&e);
        away = std::thread([&, loop, windowID = e.window.windowID] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            openWhileAway = SDL_JoystickFromInstanceID(id) != nullptr;
            const double before = ThreadCpuMs(loop);
            const long readsBefore = script.Reads();
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            awayCpuMs = ThreadCpuMs(loop) - before;
            ticksAway = script.Reads() - readsBefore;
            SDL_Event back{};
            back.type = SDL_WINDOWEVENT;
            back.window.windowID = windowID;
            back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&back);
        });
    };
    script.steps[6] = [&] {
        openAgain = SDL_JoystickFromInstanceID(id) != nullptr;
        SDL_JoystickDetachVirtual(stick.index);
        PushQuit();
    };
    const int status = Run(script);
    if (away.joinable())
        away.join();
    ASSERT_EQ(status, 0);
    if (skipped_)
        GTEST_SKIP() << "a real joystick is attached";
    ASSERT_GE(awayCpuMs.load(), 0);
    EXPECT_EQ(ticksAway.load(), 0);
    // Ticking back to back, the loop would use the whole second. The dummy
    // driver has no way to sleep on the event queue (SDL looks at it every
    // millisecond), and that is all the loop may cost while away.
    EXPECT_LT(awayCpuMs.load(), 100.0) << "ms of processor time over one second away";
    EXPECT_EQ(openWhileAway.load(), 0) << "the program let the stick go while away";
    EXPECT_EQ(openAgain, 1) << "and took it up again on its return";
}

} // namespace
