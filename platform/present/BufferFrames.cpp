#include "platform/present/BufferFrames.h"

#include <algorithm>

namespace platform::present {

void StaleAreas::Resize(int buffers) { owed_.resize(static_cast<std::size_t>(buffers > 0 ? buffers : 0)); }

StaleAreas::Owed StaleAreas::Take(int writing, const std::vector<PixelRect>& changed)
{
    Owed result;
    for (std::size_t i = 0; i < owed_.size(); ++i) {
        Debt& debt = owed_[i];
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
    return presentedNs + (t - presentedNs + refreshNs - 1) / refreshNs * refreshNs;
}

} // namespace

std::uint64_t NanosecondsToDeadline(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t nowNs,
                                    std::uint64_t latchNs)
{
    if (refreshNs == 0)
        return 0;
    return RefreshFrom(presentedNs, refreshNs, nowNs + latchNs) - latchNs - nowNs;
}

std::uint64_t ExpectedPresentation(std::uint64_t presentedNs, std::uint64_t refreshNs, std::uint64_t commitNs,
                                   std::uint64_t latchNs)
{
    if (refreshNs == 0)
        return commitNs;
    return RefreshFrom(presentedNs, refreshNs, commitNs + latchNs);
}

std::optional<std::uint64_t> FrameTimeOnOurClock(std::uint64_t nowNs, std::uint32_t timeMs)
{
    const std::uint64_t nowMs = nowNs / 1'000'000;
    const std::uint32_t ago = static_cast<std::uint32_t>(nowMs) - timeMs;
    if (ago > 1000 || nowMs < ago)
        return std::nullopt;
    return (nowMs - ago) * 1'000'000;
}

std::uint64_t PeriodFromFrameTimes(const std::vector<std::uint64_t>& timesNs)
{
    if (timesNs.size() < 3)
        return 0;
    std::vector<std::uint64_t> gaps;
    for (std::size_t i = 1; i < timesNs.size(); ++i)
        gaps.push_back(timesNs[i] > timesNs[i - 1] ? timesNs[i] - timesNs[i - 1] : 0);
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    const std::uint64_t typical = gaps[gaps.size() / 2];
    if (typical == 0 || timesNs.back() <= timesNs.front())
        return 0;
    std::uint64_t frames = 0;
    for (std::size_t i = 1; i < timesNs.size(); ++i) {
        const std::uint64_t gap = timesNs[i] > timesNs[i - 1] ? timesNs[i] - timesNs[i - 1] : 0;
        frames += std::max<std::uint64_t>(1, (gap + typical / 2) / typical);
    }
    return (timesNs.back() - timesNs.front()) / frames;
}

} // namespace platform::present
