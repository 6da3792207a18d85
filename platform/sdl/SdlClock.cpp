/*
 * Adapts SDL's tick count and performance counter, and the target's sleep, to the seam's clock.
 */
#include "platform/sdl/SdlClock.h"

#include <SDL.h>

#include "platform/sdl/Target.h"

namespace platform::sdl {

SdlClock::SdlClock() : frequency_(SDL_GetPerformanceFrequency()) {}

std::uint32_t SdlClock::Milliseconds() { return SDL_GetTicks(); }

std::uint64_t SdlClock::Microseconds()
{
    const std::uint64_t counter = SDL_GetPerformanceCounter();
    // Splitting the counter into whole seconds and a remainder keeps counter*1000000 from
    // overflowing 64 bits.
    return counter / frequency_ * 1000000u + counter % frequency_ * 1000000u / frequency_;
}

void SdlClock::SleepMicroseconds(std::uint64_t us) { target::SleepMicroseconds(us); }

} // namespace platform::sdl
