#pragma once
// When a tick starts. A picture is shown at a refresh boundary; the keys it
// shows are those read when its tick began. So the frame clock does not tick
// as soon as it can and then sleep in the present: it waits (for events, not
// blindly) until the next boundary less a margin, ticks, and the present waits
// only the rest of the way. The margin is learned from what recent ticks cost.
//
// The frame clock (TDXTimer) asks an IFrameSchedule at every idle pass; the
// display (TDXDraw) is the one, through its pacer.

#include <array>
#include <cstddef>
#include <cstdint>

namespace shell {

class IFrameSchedule {
public:
    virtual ~IFrameSchedule() = default;
    // The microsecond clock reading at which the next tick is due; 0 (or any
    // time already past) for at once.
    virtual std::uint64_t NextTickDueUs() = 0;
    // The frame clock is about to tick.
    virtual void TickBegins() = 0;
};

// The start of the tick for a refresh at boundaryUs: marginUs before it, and
// never before the clock's zero.
constexpr std::uint64_t TickStartFor(std::uint64_t boundaryUs, std::uint64_t marginUs)
{
    return boundaryUs > marginUs ? boundaryUs - marginUs : 0;
}

// How long before the refresh a tick starts: a high percentile of what the
// last second's ticks cost, plus an allowance for a late wake-up, within
// bounds. A tick that costs more than the margin (it missed its refresh)
// widens it at once; a run of quick ones narrows it by at most NarrowStepUs
// per tick. Fed by the pacer after every shown tick.
class TickMargin {
public:
    static constexpr std::uint64_t MinUs = 1000;
    static constexpr std::uint64_t MaxUs = 12000;
    static constexpr std::uint64_t AllowanceUs = 1000;
    static constexpr std::uint64_t NarrowStepUs = 250;
    // Costs remembered: about one second of ticks at 60 Hz.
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

} // namespace shell
