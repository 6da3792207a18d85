#pragma once
// Whether presents really wait for the display's refresh, measured rather
// than believed: SDL reports vsync even where it can only sleep, or where the
// driver ignores it. The GPU presenter brackets every present with
// PresentStarts and PresentEnded; the display reports Blocks() as
// ShowBlocksForRefresh, so the frame pacing is off exactly while presents are
// seen to block near one refresh period, and the program never paces twice.
//
// While it measures (the first presents after Reset) Blocks() is true, so
// that nothing else paces the presents being measured. A present counts as
// blocking when it took at least a quarter of the period and came between
// three quarters of a period and one and a half periods after the one before.
// Of the first eight such measurements six must block; once blocking, fewer
// than half of the last eight turn it off for good (until Reset). A gap of
// more than four periods (the program was inactive, a message box was open)
// says nothing and is left out.

#include <cstdint>

#include "platform/Platform.h"

namespace platform::sdl {

class VsyncDetector {
public:
    VsyncDetector(IClock& clock, int refreshHz) : clock_(clock) { Reset(refreshHz); }

    // Starts measuring again, at that refresh rate (60 Hz when 0 or less).
    void Reset(int refreshHz);
    // The presents cannot wait for the refresh (no swap interval): nothing
    // to measure, pacing stays on until Reset.
    void Disbelieve() { state_ = State::DoesNotBlock; }
    void PresentStarts();
    void PresentEnded();
    bool Blocks() const { return state_ != State::DoesNotBlock; }
    bool Measuring() const { return state_ == State::Measuring; }

    static constexpr int Window = 8;

private:
    enum class State { Measuring, Blocks, DoesNotBlock };
    IClock& clock_;
    State state_ = State::Measuring;
    std::uint64_t periodUs_ = 0;
    std::uint64_t startUs_ = 0;
    std::uint64_t lastEndUs_ = 0;
    bool hasLastEnd_ = false;
    // The last Window measurements, one bit each (1: blocked), newest lowest.
    std::uint32_t history_ = 0;
    int measured_ = 0;
};

} // namespace platform::sdl
