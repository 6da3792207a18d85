/*
 * Derives the options in force from the requested ones and picks a full-screen display mode.
 * ChooseDisplayMode tries the exact request first. It then sorts the available modes by width,
 * height and bit count and takes the first one that is at least as large: with FixedRatio it first
 * looks for one of the same aspect ratio, then for any ratio. Only the first candidate of each
 * pass is handed to trySet.
 */
#include "display/DisplayModes.h"

#include <algorithm>
#include <tuple>

namespace display {

TDXDrawOptions DeriveActiveOptions(TDXDrawOptions requested, TDXDrawOptions active, DisplayState state)
{
    if (state == DisplayState::Initialized) {
        const TDXDrawOptions live{doWaitVBlank, doStretch, doCenter};
        // For example, active {doFullScreen, doCenter} with requested {doWaitVBlank} gives
        // {doFullScreen, doWaitVBlank}.
        return (active - live) + (requested * live);
    }
    TDXDrawOptions result = requested;
    // Options that depend on full screen or on do3D are dropped when those are absent; doHardware
    // is always removed.
    if (!result.Contains(doFullScreen))
        result = result - TDXDrawOptions{doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip};
    if (!result.Contains(do3D))
        result =
            result - TDXDrawOptions{doDirectX7Mode, doRetainedMode, doHardware, doSelectDriver, doZBuffer};
    if (result.Contains(doSystemMemory))
        result.Exclude(doFlip);
    if (result.Contains(doDirectX7Mode))
        result.Exclude(doRetainedMode);
    result.Exclude(doHardware);
    return result;
}

bool IsValidBitCount(int bitCount)
{
    return bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

namespace {

enum class Ratio { Requested, Any };

std::optional<platform::DisplayMode> FirstSubstitute(const DisplayModeRequest& request,
                                                     const std::vector<platform::DisplayMode>& sorted,
                                                     Ratio ratio)
{
    const platform::DisplayMode& want = request.Mode;
    for (const platform::DisplayMode& m : sorted) {
        // The ratio is compared by cross-multiplying in long long: 1600x1200 against 800x600 gives
        // 1600*600 == 1200*800, so it keeps the ratio.
        if (ratio == Ratio::Requested &&
            static_cast<long long>(m.Width) * want.Height != static_cast<long long>(m.Height) * want.Width)
            continue;
        if (m.Width < want.Width || m.Height < want.Height)
            continue;
        if (request.FixedSize && (m.Width != want.Width || m.Height != want.Height))
            continue;
        if (request.FixedBitCount && m.BitCount != want.BitCount)
            continue;
        return m;
    }
    return std::nullopt;
}

} // namespace

std::optional<platform::DisplayMode> ChooseDisplayMode(
    const DisplayModeRequest& request, std::vector<platform::DisplayMode> available,
    const std::function<bool(const platform::DisplayMode&)>& trySet)
{
    const platform::DisplayMode& want = request.Mode;
    // An invalid request returns no mode without calling trySet.
    if (want.Width <= 0 || want.Height <= 0 || !IsValidBitCount(want.BitCount))
        return std::nullopt;
    if (trySet(want))
        return want;

    std::sort(available.begin(), available.end(), [](const auto& a, const auto& b) {
        return std::tie(a.Width, a.Height, a.BitCount) < std::tie(b.Width, b.Height, b.BitCount);
    });
    if (request.FixedRatio) {
        // When the ratio-keeping candidate is refused, the search goes on to the any-ratio pass,
        // which may pick the same mode again.
        if (const auto m = FirstSubstitute(request, available, Ratio::Requested); m && trySet(*m))
            return m;
    }
    if (const auto m = FirstSubstitute(request, available, Ratio::Any); m && trySet(*m))
        return m;
    return std::nullopt;
}

} // namespace display
