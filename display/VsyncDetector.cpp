/*
 * Judges from each present's call and return times whether the platform's present waits for the
 * refresh. Measure or TakeAsFree starts a way to the screen, and Presented then hands each present
 * to MeasuredOne, JudgedOne or WatchedOne, depending on the state. The last JudgedPresents
 * verdicts are kept as bits in history_ and decide the moves between Measuring, Blocks and
 * DoesNotBlock. In Blocks, the refresh grid is anchored at a blocked return, and its period is
 * kept in nanoseconds.
 */
#include "display/VsyncDetector.h"

#include <algorithm>
#include <bit>

namespace display {

namespace {

std::uint64_t PeriodFor(int hz)
{
    // Whole microseconds per refresh: 60 Hz gives 16666.
    return 1'000'000u / static_cast<std::uint64_t>(hz > 0 ? hz : DefaultRefreshRate);
}

} // namespace

void VsyncDetector::Measure(int reportedHz)
{
    reportedUs_ = PeriodFor(reportedHz);
    backoff_ = 0;
    StartMeasuring();
}

void VsyncDetector::TakeAsFree(int reportedHz, Watch watch)
{
    reportedUs_ = PeriodFor(reportedHz);
    backoff_ = 0;
    skip_ = 0;
    LeaveBlocks(watch);
}

void VsyncDetector::Forget(State state)
{
    state_ = state;
    probe_ = false;
    // The period goes back to the reported one; anchorUs_, watch_, skip_, backoff_ and the last
    // return are kept.
    periodUs_ = reportedUs_;
    periodNs_ = reportedUs_ * 1000;
    history_ = 0;
    judged_ = 0;
    measured_ = 0;
    intervalCount_ = 0;
    unwaitedCount_ = 0;
}

std::uint64_t VsyncDetector::PresentCostUs() const
{
    // The median of up to JudgedPresents unwaited present durations, or 0 before any has been
    // seen.
    const std::size_t n = std::min<std::size_t>(unwaitedCount_, JudgedPresents);
    if (n == 0)
        return 0;
    std::array<std::uint64_t, JudgedPresents> sorted = unwaited_;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                     sorted.begin() + static_cast<std::ptrdiff_t>(n));
    return sorted[n / 2];
}

void VsyncDetector::StartMeasuring()
{
    Forget(State::Measuring);
    watch_ = Watch::ForBlocking;
}

void VsyncDetector::LeaveBlocks(Watch watch)
{
    Forget(State::DoesNotBlock);
    watch_ = watch;
}

void VsyncDetector::Record(bool blocked)
{
    constexpr std::uint32_t mask = (1u << JudgedPresents) - 1;
    // The newest verdict goes into bit 0, and the mask drops verdicts older than the window.
    history_ = ((history_ << 1) | (blocked ? 1u : 0u)) & mask;
    judged_ = std::min(judged_ + 1, JudgedPresents);
}

int VsyncDetector::Blocked() const { return std::popcount(history_); }

std::uint64_t VsyncDetector::NextRefreshUs(std::uint64_t afterUs) const
{
    if (state_ != State::Blocks)
        return 0;
    if (afterUs < anchorUs_)
        return anchorUs_;
    // Nanoseconds keep the fractional period from adding up. With anchor 0, a period of 16666667
    // ns and afterUs 20000, k = 2, which gives 33333.
    const std::uint64_t k = (afterUs - anchorUs_) * 1000 / periodNs_ + 1;
    return anchorUs_ + k * periodNs_ / 1000;
}

void VsyncDetector::Presented(std::uint64_t callUs, std::uint64_t endUs)
{
    const bool hadLastEnd = hasLastEnd_;
    const std::uint64_t since = endUs - lastEndUs_;
    lastEndUs_ = endUs;
    hasLastEnd_ = true;
    // With no earlier return, or more than four periods since it, the presents paused, so this one
    // is not judged.
    const bool gap = !hadLastEnd || since > 4 * periodUs_;
    switch (state_) {
    case State::Measuring:
        if (!gap)
            MeasuredOne(callUs, endUs, since);
        return;
    case State::Blocks:
        if (probe_) {
            // Made after the refresh: no wait, only the present's own work.
            probe_ = false;
            unwaited_[unwaitedCount_++ % JudgedPresents] = endUs - callUs;
            return;
        }
        if (gap)
            anchorUs_ = endUs; // nothing to judge by; the refresh is here again
        else
            JudgedOne(callUs, endUs);
        return;
    case State::DoesNotBlock:
        if (!gap && watch_ == Watch::ForBlocking)
            WatchedOne(callUs, endUs);
        return;
    }
}

void VsyncDetector::MeasuredOne(std::uint64_t callUs, std::uint64_t endUs, std::uint64_t since)
{
    const std::uint64_t took = endUs - callUs;
    // At a reported 16666 µs, this means the present took at least 4167 µs and came 12500 to 24999
    // µs after the last return.
    const bool blocked =
        took * 4 >= reportedUs_ && since * 4 >= reportedUs_ * 3 && since * 2 <= reportedUs_ * 3;
    Record(blocked);
    if (blocked) {
        intervals_[intervalCount_++ % JudgedPresents] = since;
        anchorUs_ = endUs;
    }
    ++measured_;
    if (judged_ == JudgedPresents && Blocked() >= BlocksNeeded) {
        EnterBlocks();
        return;
    }
    // The first presents may find the display's queue empty and return at
    // once: a verdict against waiting comes only after twice the window.
    if (measured_ >= 2 * JudgedPresents) {
        LeaveBlocks(Watch::ForBlocking);
        // A display that keeps looking as if it blocked, but does not, is
        // not measured again at once: each such verdict doubles the wait.
        skip_ = backoff_;
        // skip_ takes the old backoff, so the first such verdict skips none, the next 64 presents,
        // then 128, and so on up to 4096.
        backoff_ = backoff_ == 0 ? 64 : std::min<int>(backoff_ * 2, 4096);
    }
}

void VsyncDetector::EnterBlocks()
{
    const std::size_t n = std::min<std::size_t>(intervalCount_, JudgedPresents);
    std::array<std::uint64_t, JudgedPresents> sorted = intervals_;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n / 2),
                     sorted.begin() + static_cast<std::ptrdiff_t>(n));
    // The median interval between blocked returns becomes the period, and a full history lets
    // Blocks begin with every verdict blocked.
    periodUs_ = sorted[n / 2];
    periodNs_ = periodUs_ * 1000;
    state_ = State::Blocks;
    probe_ = true;
    history_ = (1u << JudgedPresents) - 1;
    judged_ = JudgedPresents;
}

void VsyncDetector::JudgedOne(std::uint64_t callUs, std::uint64_t endUs)
{
    // The refresh this present was aimed at: the first of the grid after the call.
    const std::uint64_t aimedUs = NextRefreshUs(callUs);
    // The present waited if it returned at least halfway from its call to the aimed refresh.
    const bool waited = endUs >= callUs + (aimedUs - callUs) / 2;
    Record(waited);
    if (!waited)
        unwaited_[unwaitedCount_++ % JudgedPresents] = endUs - callUs;
    if (waited) {
        // Follow the real refresh: its phase is where this present returned,
        // and its period drifts slowly towards what the returns say.
        const std::uint64_t spanNs = (endUs - anchorUs_) * 1000;
        // The number of refreshes since the anchor, rounded. An average more than an eighth of a
        // period off is ignored; otherwise the period moves a sixteenth of the way toward it.
        const std::uint64_t refreshes = (spanNs + periodNs_ / 2) / periodNs_;
        if (refreshes >= 1) {
            const std::uint64_t eachNs = spanNs / refreshes;
            const std::uint64_t off = eachNs > periodNs_ ? eachNs - periodNs_ : periodNs_ - eachNs;
            if (off * 8 <= periodNs_) {
                if (eachNs > periodNs_)
                    periodNs_ += (eachNs - periodNs_) / 16;
                else
                    periodNs_ -= (periodNs_ - eachNs) / 16;
                periodUs_ = periodNs_ / 1000;
            }
        }
        anchorUs_ = endUs;
    }
    if (Blocked() * 2 < JudgedPresents)
        LeaveBlocks(Watch::ForBlocking);
}

void VsyncDetector::WatchedOne(std::uint64_t callUs, std::uint64_t endUs)
{
    if (skip_ > 0) {
        --skip_;
        return;
    }
    // A watched present counts as blocked if it took a quarter of the reported period, and
    // BlocksNeeded of them in a full window restart measuring.
    Record((endUs - callUs) * 4 >= reportedUs_);
    if (judged_ == JudgedPresents && Blocked() >= BlocksNeeded)
        StartMeasuring();
}

} // namespace display
