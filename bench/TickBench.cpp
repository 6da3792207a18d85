// One whole tick as the program runs it - an idle pass of the message loop:
// input poll, motion, compose, present through the SDL display on the dummy
// driver, with the wait for the refresh left out - against the bare cost of
// SDL showing an 800x600 RGB565 frame the fastest way it can on the same
// driver (a streaming texture, updated, copied 1:1 and presented). BM_Tick
// reports tick/bare (target <= 1.3). The display shows only what changed, so
// the tick pays for the tank's neighbourhood and the status line, not the
// whole screen.
// The dummy driver's screen is 1024x768, so the program's 800x600 picture is
// scaled on the way (BM_Tick/800/600). BM_Tick/1024/768 asks the display for
// that mode instead, so the picture goes out 1:1, against a bare 1024x768
// present: the cost of the program without the scaling.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Unit1.h"
#include "platform/UnpacedDisplay.h"
#include "platform/VirtualKeys.h"
#include "platform/fake/FakePlatform.h"
#include "platform/sdl/SdlPlatform.h"
#include "bench/reference/SdlReference.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_Tick(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::sdl::SdlPlatform sdl;
    if (!sdl.Ok()) {
        state.SkipWithError(sdl.Error().c_str());
        return;
    }
    const platform::Platform real = sdl.Bundle();
    platform::UnpacedDisplay display(real.Display);
    platform::fake::FakeKeyboard keyboard;
    // Drive and turn: every frame differs.
    keyboard.Keys[platform::vk::Up] = keyboard.Keys[platform::vk::Right] = true;
    platform::Platform bundle = real.With(display).With(keyboard);
    {
        ProgramCourse course(bundle, "/usr/bin/Project1");
        TApplication& application = course.Application();
        TForm1& form = course.CreateMainForm([&](TForm1& settling) {
            settling.DXDraw1->Display.Width = static_cast<int>(state.range(0));
            settling.DXDraw1->Display.Height = static_cast<int>(state.range(1));
        });
        form.Show();
        const int width = static_cast<int>(state.range(0));
        const int height = static_cast<int>(state.range(1));
        platform::sdl::SdlBarePresent bare(width, height);
        const std::vector<std::uint16_t> frame(static_cast<std::size_t>(width) * height, 0x7BEF);

        // One tick: passes until the next idle pass has run.
        auto tick = [&] {
            const long long before = application.IdlePasses;
            while (application.IdlePasses == before)
                application.HandleMessage();
        };
        for (int i = 0; i < 50; ++i) {
            tick();
            bare.Show(frame.data());
        }
        Clock::duration tickTime{}, bareTime{};
        long long n = 0;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            tick();
            const auto t1 = Clock::now();
            bare.Show(frame.data());
            const auto t2 = Clock::now();
            tickTime += t1 - t0;
            bareTime += t2 - t1;
            ++n;
        }
        const double tickUs = std::chrono::duration<double, std::micro>(tickTime).count() / n;
        const double bareUs = std::chrono::duration<double, std::micro>(bareTime).count() / n;
        state.counters["tick_us"] = tickUs;
        state.counters["bare_us"] = bareUs;
        state.counters["tick/bare"] = tickUs / bareUs;
    }
}
BENCHMARK(BM_Tick)->Args({800, 600})->Args({1024, 768})->Iterations(2000)->Unit(benchmark::kMillisecond);

} // namespace
