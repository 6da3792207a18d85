#include "platform/sdl/SdlClock.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include "platform/sdl/web/WebPage.h"
#endif

namespace platform::sdl {

SdlClock::SdlClock() : frequency_(SDL_GetPerformanceFrequency()) {}

std::uint32_t SdlClock::Milliseconds() { return SDL_GetTicks(); }

std::uint64_t SdlClock::Microseconds()
{
    const std::uint64_t counter = SDL_GetPerformanceCounter();
    return counter / frequency_ * 1000000u + counter % frequency_ * 1000000u / frequency_;
}

void SdlClock::SleepMicroseconds(std::uint64_t us)
{
#if defined(__EMSCRIPTEN__)
    // A browser's page must never be held up: the sleep yields to it.
    web::Sleep(us);
#elif defined(_WIN32)
    // Windows sleeps whole milliseconds, cut down, and a sleep shorter than
    // one not at all (measured under Wine: 900 us returns at once), so the
    // pacer would give up before the refresh and show twice in one period:
    // a sleep here lasts at least what was asked.
    std::this_thread::sleep_for(std::chrono::milliseconds((us + 999) / 1000));
#else
    std::this_thread::sleep_for(std::chrono::microseconds(us));
#endif
}

} // namespace platform::sdl
