/*
 * Checks the SDL platform from outside. One test checks when a video driver that draws nothing
 * counts as no display. The other runs the whole program on the dummy driver, ends it with a quit
 * event pushed from a second thread, and checks the exit status and the state the program leaves
 * behind.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Unit1.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

TEST(SdlProgram, InvisibleDriversCountAsNoDisplayUnlessAskedFor)
{
    using platform::sdl::IsInvisibleFallback;
    // The first argument is the driver in use and the second the requested list: an invisible or
    // absent driver counts as no display unless the list names it, in any letter case; visible
    // drivers never count.
    EXPECT_TRUE(IsInvisibleFallback("offscreen", nullptr));
    EXPECT_TRUE(IsInvisibleFallback("dummy", ""));
    EXPECT_TRUE(IsInvisibleFallback(nullptr, nullptr));
    EXPECT_FALSE(IsInvisibleFallback("dummy", "dummy"));
    EXPECT_FALSE(IsInvisibleFallback("offscreen", "OFFSCREEN"));
    EXPECT_FALSE(IsInvisibleFallback("x11", nullptr));
    EXPECT_FALSE(IsInvisibleFallback("wayland", "x11,wayland"));
}

// The whole program on the dummy driver: it starts, ticks and ends with status 0
// on the system's quit request.
TEST(SdlProgram, StartsTicksAndEndsOnTheQuitRequest)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::sdl::SdlPlatform sdl;
    ASSERT_TRUE(sdl.Ok()) << sdl.Error();
    platform::Platform bundle = sdl.Bundle();
    // The program's loop blocks this thread until it ends, so the quit must come from elsewhere;
    // 400 ms gives it time to run ticks first.
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    const int status = RunProgram(bundle, "/usr/bin/Project1");
    closer.join();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Started) << "no tick ran";
    // No input reaches the tank, so it stays at its starting place.
    EXPECT_EQ(TankX, 400);
    EXPECT_EQ(TankY, 300);
    EXPECT_EQ(Form1, nullptr);
}

} // namespace
