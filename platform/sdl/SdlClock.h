#pragma once
// The SDL side of the seam's clock: SDL's tick count, its performance counter
// in microseconds, and a sleep that lasts at least what was asked. SdlPlatform
// makes it after SDL has been started; the frame clock and the pacer read it.

#include <cstdint>

#include "platform/Platform.h"

namespace platform::sdl {

class SdlClock : public IClock {
public:
    SdlClock();
    std::uint32_t Milliseconds() override;
    std::uint64_t Microseconds() override;
    void SleepMicroseconds(std::uint64_t us) override;

private:
    std::uint64_t frequency_;
};

} // namespace platform::sdl
