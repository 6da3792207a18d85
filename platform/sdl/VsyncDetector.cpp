/*
 * Classifies each present from its start and end times and keeps the last eight results as bits;
 * PresentEnded moves the state from Measuring to Blocks or DoesNotBlock.
 */
#include "platform/sdl/VsyncDetector.h"

#include <bit>

namespace platform::sdl {

void VsyncDetector::Reset(int refreshHz)
{
    if (refreshHz <= 0)
        refreshHz = 60;
    // At 60 Hz the period is 16666 us.
    periodUs_ = 1'000'000u / static_cast<std::uint64_t>(refreshHz);
    state_ = State::Measuring;
    hasLastEnd_ = false;
    history_ = 0;
    measured_ = 0;
}

void VsyncDetector::PresentStarts() { startUs_ = clock_.Microseconds(); }

void VsyncDetector::PresentEnded()
{
    const std::uint64_t end = clock_.Microseconds();
    const std::uint64_t took = end - startUs_;
    const bool hadLastEnd = hasLastEnd_;
    const std::uint64_t since = end - lastEndUs_;
    // This is kept even for a present that is skipped, so the next gap is measured from this one.
    lastEndUs_ = end;
    hasLastEnd_ = true;
    if (!hadLastEnd || since > 4 * periodUs_ || state_ == State::DoesNotBlock)
        return;
    // At 60 Hz this means the present took at least 4167 us, and the gap was from 12500 to 24999
    // us.
    const bool blocked = took * 4 >= periodUs_ && since * 4 >= periodUs_ * 3 && since * 2 <= periodUs_ * 3;
    constexpr std::uint32_t mask = (1u << Window) - 1;
    history_ = ((history_ << 1) | (blocked ? 1u : 0u)) & mask;
    if (measured_ < Window)
        ++measured_;
    const int blockedCount = std::popcount(history_);
    if (state_ == State::Measuring) {
        if (measured_ == Window)
            state_ = blockedCount >= 6 ? State::Blocks : State::DoesNotBlock;
    } else if (blockedCount < Window / 2) {
        state_ = State::DoesNotBlock;
    }
}

} // namespace platform::sdl
