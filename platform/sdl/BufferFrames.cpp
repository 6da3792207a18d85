/*
 * Keeps, per sink buffer, the rectangles it still owes, and places presents on a refresh grid
 * anchored at the last presentation; Take runs once per show with the buffer being written and the
 * rectangles changed since the previous picture.
 */
#include "platform/sdl/BufferFrames.h"

namespace platform::sdl {

void StaleAreas::Resize(int buffers) { owed_.resize(static_cast<std::size_t>(buffers > 0 ? buffers : 0)); }

StaleAreas::Owed StaleAreas::Take(int writing, const std::vector<PixelRect>& changed)
{
    Owed result;
    for (std::size_t i = 0; i < owed_.size(); ++i) {
        Debt& debt = owed_[i];
        // The buffer being written receives its debt plus this frame's changes and then owes
        // nothing; every other buffer adds the changes, and past MaxOwed rectangles falls back to
        // a default Debt.
        if (static_cast<int>(i) == writing) {
            result.Whole = debt.Whole;
            if (!debt.Whole) {
                result.Rects = std::move(debt.Rects);
                result.Rects.insert(result.Rects.end(), changed.begin(), changed.end());
            }
            debt = Debt{{}, false};
            continue;
        }
        if (debt.Whole)
            continue;
        debt.Rects.insert(debt.Rects.end(), changed.begin(), changed.end());
        if (debt.Rects.size() > MaxOwed)
            debt = Debt{};
    }
    return result;
}

void StaleAreas::ForgetAll()
{
    for (Debt& debt : owed_)
        debt = Debt{};
}

namespace {

// The first refresh of the grid presentedNs + k * refreshNs at or after t.
std::uint64_t RefreshFrom(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t t)
{
    if (t <= presentedNs)
        return presentedNs - (presentedNs - t) / refreshNs * refreshNs;
    // Rounds up: with presented 1000, refresh 16 and t 1040 this gives 1000 + 55/16*16 = 1048; for
    // t 970 the branch above gives 1000 - 30/16*16 = 984.
    return presentedNs + (t - presentedNs + refreshNs - 1) / refreshNs * refreshNs;
}

} // namespace

std::uint64_t NanosecondsToDeadline(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t nowNs,
                                    std::uint64_t latchNs)
{
    if (refreshNs == 0)
        return 0;
    // With presented 1000, refresh 16, now 1030 and latch 5, the refresh at or after 1035 is 1048,
    // leaving 1048 - 5 - 1030 = 13 ns.
    return RefreshFrom(presentedNs, refreshNs, nowNs + latchNs) - latchNs - nowNs;
}

std::uint64_t ExpectedPresentation(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t commitNs,
                                   std::uint64_t latchNs)
{
    if (refreshNs == 0)
        return commitNs;
    return RefreshFrom(presentedNs, refreshNs, commitNs + latchNs);
}

} // namespace platform::sdl
