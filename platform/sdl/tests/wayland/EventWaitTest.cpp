// The window's waits under sway (headless, pixman) keep nothing: SDL 2.26's
// own wait on Wayland answers an event queued while it waits with a
// wl_display.sync whose callback it never frees, which with a key held
// (a repeat every 40 ms) grew a long run by 140 kB a minute. Here another
// thread queues events all through the waits, the way SDL's pump queues a
// key's repeats, and the heap in use (glibc's mallinfo2) must stay flat.

#include <gtest/gtest.h>

#include <SDL.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "UnderSway.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

class EventWait : public waylandtest::UnderSway {};

std::size_t InUse() { return mallinfo2().uordblks; }

TEST_F(EventWait, KeepsNothingForEventsQueuedWhileItWaits)
{
    platform::sdl::SdlPlatform sdl("Project1");
    ASSERT_TRUE(sdl.Ok()) << sdl.Error();
    platform::Platform real = sdl.Bundle();
    platform::WindowSettings settings;
    settings.ClientWidth = 320;
    settings.ClientHeight = 240;
    settings.Title = "Project1";
    ASSERT_TRUE(real.Window.Create(settings)) << real.Window.LastFailure();
    real.Window.Show();

    std::atomic<bool> pushing{true};
    std::thread pusher([&] {
        while (pushing.load()) {
            SDL_Event e{};
            e.type = SDL_USEREVENT;
            SDL_PushEvent(&e);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // 500 waits of 5 ms, each with several events queued during it; the
    // first 100 warm SDL's queue and the allocator up.
    const auto waits = [&](int n) {
        platform::Event event;
        for (int i = 0; i < n; ++i) {
            real.Window.WaitEventTimeout(5);
            while (real.Window.PollEvent(event)) {
            }
        }
    };
    waits(100);
    const std::size_t before = InUse();
    waits(400);
    const std::size_t after = InUse();
    pushing = false;
    pusher.join();
    real.Window.Destroy();
    // SDL's own wait keeps some fifty bytes for each of the 400 waits (22 kB).
    EXPECT_LT(after, before + 4096) << "the heap in use grew by " << (after - before)
                                    << " bytes over 400 waits";
}

} // namespace
