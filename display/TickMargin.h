#pragma once
// How long before a refresh a tick starts: the margin the display's pacer
// learns from what recent ticks cost (see base/FrameSchedule.h for why a tick
// does not simply start as soon as it can). Asked by the frame pacer (display/FramePacer).

#include <array>
#include <cstddef>
#include <cstdint>

namespace display {

// The start of the tick for a refresh at boundaryUs: marginUs before it, and
// never before the clock's zero.
constexpr std::uint64_t TickStartFor(std::uint64_t boundaryUs, std::uint64_t marginUs)
{
    return boundaryUs > marginUs ? boundaryUs - marginUs : 0;
}

// How long before the refresh a tick starts: a high percentile of what the
// last Window ticks cost, plus an allowance for a late wake-up, within
// bounds. A tick that costs more than the margin (it missed its refresh)
// widens it at once; a run of quick ones narrows it by at most NarrowStepUs
// per tick. Fed by the pacer after every shown tick.
class TickMargin {
public:
    static constexpr std::uint64_t MinUs = 1000;
    static constexpr std::uint64_t MaxUs = 12000;
    static constexpr std::uint64_t AllowanceUs = 1000;
    static constexpr std::uint64_t NarrowStepUs = 250;
    // Costs remembered: a second of ticks at 60 Hz, less at higher rates
    // (under half a second at 144 Hz).
    static constexpr std::size_t Window = 64;
    // Until ticks have been measured, a margin on the safe side.
    static constexpr std::uint64_t InitialUs = 6000;

    std::uint64_t Us() const { return marginUs_; }
    // One tick's cost: from its start (or from when it was due, if it started
    // later) to its picture having been handed to the screen, the present's
    // wait for the boundary left out.
    void Record(std::uint64_t costUs);

private:
    // The 95th percentile of the remembered costs.
    std::uint64_t HighCost() const;

    std::uint64_t marginUs_ = InitialUs;
    std::array<std::uint64_t, Window> costs_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

} // namespace display
