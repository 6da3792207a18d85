#pragma once
// What a presenter with several buffers of its own must know to bring one up
// to date, and when a compositor's screen takes its next picture. Plain code,
// driven by WaylandPresenter on every show and every question about the
// refresh; its tests need no window system.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/present/PixelRect.h"

namespace platform::present {

// Per buffer, the rectangles of the picture that changed since that buffer
// was last written. A buffer handed back by the compositor holds the picture
// of its last show, so before it is shown again it needs what changed since
// then, not only since the last show.
class StaleAreas {
public:
    // More rectangles than this owed to one buffer: it is repainted whole.
    static constexpr std::size_t MaxOwed = 64;

    explicit StaleAreas(int buffers = 0) : owed_(static_cast<std::size_t>(buffers)) {}
    // Buffers added owe everything; those that stay keep what they owe.
    void Resize(int buffers);
    int Buffers() const { return static_cast<int>(owed_.size()); }

    // Buffer `writing` is about to be written for a picture whose changes
    // since the show before are `changed`: returns what it must write (what
    // it missed and those changes), and owes the changes to every other buffer.
    // whole: the buffer must be repainted whole (it owes too much, or was never
    // written).
    struct Owed {
        std::vector<PixelRect> Rects;
        bool Whole = false;
    };
    Owed Take(int writing, const std::vector<PixelRect>& changed);
    // Every buffer is repainted whole next time.
    void ForgetAll();

private:
    struct Debt {
        std::vector<PixelRect> Rects;
        bool Whole = true;
    };
    std::vector<Debt> owed_;
};

// When a picture handed over now still reaches the screen, from the
// compositor's last presentation time and its refresh period (nanoseconds,
// on the compositor's clock): the time left until the next refresh, less
// latchNs (how long before the presentation time the compositor takes the
// pictures it shows), never negative.
std::uint64_t NanosecondsToDeadline(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t nowNs,
                                    std::uint64_t latchNs);

// The presentation time at which a picture handed over at commitNs is
// expected, on the same grid.
std::uint64_t ExpectedPresentation(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t commitNs,
                                   std::uint64_t latchNs);

// A frame callback's time (the low 32 bits of the compositor's milliseconds
// on its monotonic clock) on our clock of the same kind at nowNs: the start
// of the millisecond it names. Nothing when it does not read as a moment of
// the last second (another clock).
std::optional<std::uint64_t> FrameTimeOnOurClock(std::uint64_t nowNs, std::uint32_t timeMs);

// The refresh period the frame times (oldest first, on our clock) say: the
// typical interval, then the whole span over the frames it holds, a missed
// frame counting as two. 0 with fewer than three times.
std::uint64_t PeriodFromFrameTimes(const std::vector<std::uint64_t>& timesNs);

} // namespace platform::present
