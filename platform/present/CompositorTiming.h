#pragma once
// When a compositor's screen takes its next picture, and how a presenter that
// hands its own buffers to a compositor keeps to it: the compositor's
// presentation times where it sends them, else the times of its frame
// callbacks, and before either a show that waits for the callback of the one
// before. Plain code: WaylandSink feeds it what its event queue brings and
// asks it at every show and every question about the refresh; the fake
// display's callback-timed compositor (platform/fake) runs on it too, so that
// the whole program is tested on the same rules. All times are nanoseconds on
// the clock the compositor names (the monotonic clock when it names none).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::present {

// When a picture handed over now still reaches the screen, from the
// compositor's last presentation time and its refresh period: the time left
// until the next refresh, less latchNs (how long before the presentation time
// the compositor takes the pictures it shows), never negative.
std::uint64_t NanosecondsToDeadline(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t nowNs,
                                    std::uint64_t latchNs);

// The presentation time at which a picture handed over at commitNs is
// expected, on the same grid.
std::uint64_t ExpectedPresentation(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t commitNs,
                                   std::uint64_t latchNs);

// A frame callback's time (the low 32 bits of the compositor's milliseconds)
// on our clock, read at nowNs for a callback that cannot be older than
// earliestNs (the commit that asked for it, less a slack): the start of the
// millisecond it names. Nothing when it names no moment between the two
// (another clock, or a moment to come).
std::optional<std::uint64_t> FrameTimeOnOurClock(std::uint64_t nowNs, std::uint64_t earliestNs,
                                                 std::uint32_t timeMs);

// The refresh period the frame times (oldest first, on our clock) say: the
// typical interval, then the span of the runs of frames over the frames they
// hold, a missed frame counting as two. A gap of more than MaxFramesInAGap
// typical intervals (a pause, a hidden window) joins two runs and counts for
// nothing. 0 with fewer than two intervals counted, or when the typical
// interval is no screen's refresh period (1 to 100 ms).
inline constexpr std::uint64_t MaxFramesInAGap = 4;
inline constexpr std::uint64_t MinRefreshPeriodNs = 1'000'000;
inline constexpr std::uint64_t MaxRefreshPeriodNs = 100'000'000;
// gaps: room for the intervals, kept by the caller so that a callback in the
// steady state allocates nothing.
std::uint64_t PeriodFromFrameTimes(const std::vector<std::uint64_t>& timesNs,
                                   std::vector<std::uint64_t>& gaps);

// Our clock as the timing reads it: where a reading fails, or goes back, the
// time stands still rather than jump back. WaylandSink reads the clock the
// compositor names through it, at every show and every question about the
// refresh.
class ClockReadings {
public:
    explicit ClockReadings(std::uint64_t firstNs = 0) : lastNs_(firstNs) {}
    // readingNs: what the clock said now; nothing when it could not be read.
    std::uint64_t Read(std::optional<std::uint64_t> readingNs)
    {
        if (readingNs && *readingNs >= lastNs_)
            lastNs_ = *readingNs;
        return lastNs_;
    }

private:
    std::uint64_t lastNs_;
};

class CompositorTiming {
public:
    // The longest a show waits for the frame callback of the one before: a
    // compositor sends none to a hidden window.
    static constexpr int FrameWaitMs = 100;
    // How long before its presentation time the compositor is first taken to
    // take the pictures it shows, and how far a missed refresh moves that.
    static constexpr std::uint64_t FirstLatchNs = 1'000'000;
    static constexpr std::uint64_t LatchStepNs = 1'000'000;
    // Pictures on time after which the latch is tried a step later again.
    static constexpr int OnTimeToNarrow = 600;
    // Pictures dropped in a row after which the presentation times are no
    // longer believed to come (the window is hidden).
    static constexpr int DroppedInARow = 3;
    // Presentation feedback awaited at once, at most.
    static constexpr std::size_t FeedbacksAwaited = 16;
    // The frame callbacks' times that lay a grid where no presentation times
    // come: how many are kept, how many make a grid, and after how many
    // periods without one the grid is no longer believed (a hidden window).
    static constexpr std::size_t FrameTimesKept = 32;
    static constexpr std::size_t FrameTimesForGrid = 8;
    static constexpr std::uint64_t GridStalePeriods = 4;
    // A callback read this long after the commit that asked for it is stale
    // (it waited in the queue through a pause): it says nothing, either way.
    static constexpr std::uint64_t FreshNs = 500'000'000;
    // How much earlier than its commit a callback's frame may have begun.
    static constexpr std::uint64_t FrameSlackNs = 100'000'000;
    // Fresh callbacks in a row whose times are no moment of our clock after
    // which their times are given up for the rest of the presenter's life.
    static constexpr int DisagreeingToGiveUp = 3;

    // ---- presentation feedback (wp_presentation) ----
    // The compositor's clock can be read and it offers presentation feedback.
    void OffersPresentation(bool offers) { presentation_ = offers; }
    // A picture expected at expectedNs (0: none expected) was shown at
    // presentedNs, on a grid of refreshNs (0: unknown).
    void Presented(std::uint64_t expectedNs, std::uint64_t presentedNs, std::uint64_t refreshNs);
    // A picture was not shown (replaced, or the window is hidden).
    void Discarded() { ++dropped_; }
    // Before feedback is asked for another picture, with `awaited`
    // outstanding: how many of the oldest to give up. Where none has ever
    // been answered, all of them, and no more is asked for (AsksFeedback).
    std::size_t FeedbacksToGiveUp(std::size_t awaited);
    bool AsksFeedback() const { return presentation_ && !presentationSilent_; }

    // ---- frame callbacks ----
    // A frame callback asked at askedNs for a picture expected at expectedNs
    // (0: none) came with the compositor's frame time timeMs, read at nowNs.
    void FrameDone(std::uint64_t askedNs, std::uint64_t expectedNs, std::uint32_t timeMs,
                   std::uint64_t nowNs);
    bool FrameTimesGivenUp() const { return givenUp_; }

    // ---- the grid ----
    bool PresentationTimed() const;
    bool FrameTimed(std::uint64_t nowNs) const;
    bool Timed(std::uint64_t nowNs) const { return PresentationTimed() || FrameTimed(nowNs); }
    // The grid in use: one of its refreshes and the period (0 when untimed).
    std::uint64_t GridNs() const;
    std::uint64_t PeriodNs() const;
    std::uint64_t LatchNs() const { return latchNs_; }
    // Timed: how long until a picture handed over no longer reaches the next refresh.
    std::uint64_t ToDeadlineNs(std::uint64_t nowNs) const;

    // What a show does, planned at nowNs before it hands its picture over.
    struct Plan {
        // Nothing new to show, and the compositor's own times keep the grid:
        // no commit at all.
        bool Skip = false;
        // Untimed: wait (at most FrameWaitMs) for the callbacks outstanding
        // before handing over, as SDL's EGL swap does.
        bool WaitForCallbacks = false;
        // Ask a frame callback with the commit, for a picture expected then
        // (0: none expected).
        bool AskCallback = false;
        std::uint64_t CallbackExpectedNs = 0;
        // Ask presentation feedback with the commit, expected then (0: none).
        bool AskFeedback = false;
        std::uint64_t FeedbackExpectedNs = 0;
    };
    Plan PlanShow(std::uint64_t nowNs, bool nothingNew) const;

private:
    // A picture expected at expectedNs was shown at shownNs, on a grid of
    // periodNs: on time within slackNs, late by up to MaxFramesInAGap
    // refreshes; later than that it says nothing.
    void Judge(std::uint64_t expectedNs, std::uint64_t shownNs, std::uint64_t periodNs,
               std::uint64_t slackNs);
    void Late();
    void OnTimeOnce();

    // Presentation times: the last one, the refresh period.
    bool presentation_ = false;
    bool presentationSilent_ = false;
    std::uint64_t presentedNs_ = 0, refreshNs_ = 0;
    int dropped_ = 0;
    // Frame callbacks' times on our clock, oldest first, and their period.
    std::vector<std::uint64_t> frameTimesNs_;
    std::vector<std::uint64_t> gaps_; // PeriodFromFrameTimes' room
    std::uint64_t framePeriodNs_ = 0;
    int disagreeing_ = 0;
    bool givenUp_ = false;
    std::uint64_t latchNs_ = FirstLatchNs;
    int onTime_ = 0;
};

} // namespace platform::present
