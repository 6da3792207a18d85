#pragma once
// When a tick starts. A picture is shown at a refresh boundary; the keys it
// shows are those read when its tick began. So the frame clock does not tick
// as soon as it can and then sleep in the present: it waits (for events, not
// blindly) until the next boundary less a margin, ticks, and the present waits
// only the rest of the way.
//
// The frame clock (TDXTimer) asks an IFrameSchedule at every idle pass; the
// display (TDXDraw) is the one, through its pacer. The form hands the one to
// the other.

#include <cstdint>

class IFrameSchedule {
public:
    virtual ~IFrameSchedule() = default;
    // The microsecond clock reading at which the next tick is due; 0 (or any
    // time already past) for at once; AtNextRefresh for when the screen's
    // next refresh begins, whenever that is (the window's wait ends then).
    virtual std::uint64_t NextTickDueUs() = 0;
    static constexpr std::uint64_t AtNextRefresh = UINT64_MAX;
    // The frame clock is about to tick.
    virtual void TickBegins() = 0;
};
