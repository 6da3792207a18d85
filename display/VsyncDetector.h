#pragma once
// Whether the platform's show really waits for the display's refresh, and if
// it does, when the refreshes come. Measured from when presents are made and
// when they return, never taken from a flag: SDL reports vsync even where it
// can only sleep, a compositor's frame callbacks come at their own pace
// (about every 16.2 ms under sway while 60 Hz is reported), and a 59.94 Hz
// monitor is often reported as 60. The frame pacer (display/FramePacer) feeds it
// every present it makes and asks it how to schedule the next one.
//
// Three states:
// - Measuring: the pacer starts each tick as soon as the last present has
//   returned and does not sleep, so a present that waits for the refresh
//   waits nearly a whole period. A present counts as blocking when it took
//   at least a quarter of the reported period and returned between three
//   quarters of one and one and a half after the one before. Once
//   BlocksNeeded of the last JudgedPresents block, they do; the first presents may
//   find the display's queue empty, so the verdict that they do not comes
//   only after twice JudgedPresents measurements. The refresh period is the median
//   of the blocking intervals.
// - Blocks: the pacer starts each tick a margin before the next refresh of
//   the grid laid through the presents' returns, so a present waits only the
//   rest of the way. Each present is judged against that grid: it waited if
//   it returned in the later half of the time from its call to the refresh
//   it was aimed at, or later. A present that waited moves the grid's phase
//   to its return and nudges the period. When fewer than half of the last
//   JudgedPresents presents waited, the presents no longer block. A present's own
//   work after its wait (a software GL's drawing and copy, several
//   milliseconds) cannot be told from the wait; a present that came too late
//   to wait shows it, so the median of the last such ones is the present's
//   cost, which the tick's margin must cover too. To see it at once, the
//   first present after the verdict is a probe: the pacer makes it just
//   after a refresh, too late to wait (it costs that one refresh).
// - DoesNotBlock: the pacer sleeps to its own grid at the reported rate.
//   Where showing may still wait (vsync was asked for), presents that take a
//   quarter of the period or more, BlocksNeeded of the last JudgedPresents, start a
//   new measurement: the display has started to block again.
// A gap of more than four periods (the program was inactive, a box was open)
// says nothing and is left out.

#include <array>
#include <cstddef>
#include <cstdint>

namespace display {

// The refresh rate assumed when the display does not report one; the frame
// pacer's grid and the detector both fall back to it.
inline constexpr int DefaultRefreshRate = 60;

class VsyncDetector {
public:
    enum class State { Measuring, Blocks, DoesNotBlock };

    static constexpr int JudgedPresents = 8;
    static constexpr int BlocksNeeded = 6;

    // Starts measuring again, at the reported rate (60 Hz when 0 or less).
    void Measure(int reportedHz);
    // Nothing to measure: the show does not wait (no vsync), or was judged
    // not to. With ForBlocking presents are still watched for a wait that
    // begins later.
    enum class Watch { No, ForBlocking };
    void TakeAsFree(int reportedHz, Watch watch);

    // A present was made at callUs and returned at endUs.
    void Presented(std::uint64_t callUs, std::uint64_t endUs);

    State Current() const { return state_; }
    // The period between refreshes: the measured one while presents block,
    // else the reported one.
    std::uint64_t PeriodUs() const { return periodUs_; }
    // The first refresh of the measured grid after afterUs, while presents
    // block; 0 otherwise. The grid is that of the presents' returns: a
    // present's own work after its wait comes after the refresh.
    std::uint64_t NextRefreshUs(std::uint64_t afterUs) const;
    // What a present costs besides its wait, as far as seen (0 until then).
    std::uint64_t PresentCostUs() const;
    // The next present is to be made too late to wait, to see its cost.
    bool Probing() const { return state_ == State::Blocks && probe_; }

private:
    void Forget(State state);
    void StartMeasuring();
    void LeaveBlocks(Watch watch);
    void Record(bool blocked);
    int Blocked() const;
    void EnterBlocks();
    void MeasuredOne(std::uint64_t callUs, std::uint64_t endUs, std::uint64_t since);
    void JudgedOne(std::uint64_t callUs, std::uint64_t endUs);
    void WatchedOne(std::uint64_t callUs, std::uint64_t endUs);

    State state_ = State::DoesNotBlock;
    Watch watch_ = Watch::No;
    // Until Measure or TakeAsFree says otherwise: the default rate's period.
    std::uint64_t reportedUs_ = 1'000'000 / DefaultRefreshRate;
    std::uint64_t periodUs_ = reportedUs_;
    std::uint64_t periodNs_ = reportedUs_ * 1000;
    // The phase of the grid: the return of the last present that waited.
    std::uint64_t anchorUs_ = 0;
    std::uint64_t lastEndUs_ = 0;
    bool hasLastEnd_ = false;
    // The last JudgedPresents judgements, one bit each (1: blocked), newest lowest.
    std::uint32_t history_ = 0;
    int judged_ = 0;
    int measured_ = 0;
    // The blocking intervals of the measurement, for its median.
    std::array<std::uint64_t, JudgedPresents> intervals_{};
    std::size_t intervalCount_ = 0;
    // Watched presents left out before a new measurement may start, and how
    // many the next verdict of "does not block" leaves out.
    int skip_ = 0;
    int backoff_ = 0;
    // How long the last presents that did not wait took.
    std::array<std::uint64_t, JudgedPresents> unwaited_{};
    std::size_t unwaitedCount_ = 0;
    bool probe_ = false;
};

} // namespace display
