#pragma once
// Two rules of the display component, as plain functions: which display mode
// to set for the requested one, and which of the requested options are in
// force. Called by TDXDraw at its initialisation and whenever Options changes.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "base/Classes.h"
#include "platform/Platform.h"

enum TDXDrawOption {
    doFullScreen,
    doNoWindowChange,
    doAllowReboot,
    doWaitVBlank,
    doAllowPalette256,
    doSystemMemory,
    doStretch,
    doCenter,
    doFlip,
    do3D,
    doDirectX7Mode,
    doRetainedMode,
    doHardware,
    doSelectDriver,
    doZBuffer,
};

// A set of TDXDrawOption; member n is bit n.
class TDXDrawOptions {
public:
    constexpr TDXDrawOptions() = default;
    constexpr TDXDrawOptions(std::initializer_list<TDXDrawOption> members)
    {
        for (const TDXDrawOption m : members)
            bits_ |= Bit(m);
    }

    constexpr bool Contains(TDXDrawOption m) const { return (bits_ & Bit(m)) != 0; }
    constexpr TDXDrawOptions& Include(TDXDrawOption m)
    {
        bits_ |= Bit(m);
        return *this;
    }
    constexpr TDXDrawOptions& Exclude(TDXDrawOption m)
    {
        bits_ &= ~Bit(m);
        return *this;
    }
    constexpr std::uint32_t Bits() const { return bits_; }

    friend constexpr TDXDrawOptions operator+(TDXDrawOptions a, TDXDrawOptions b)
    {
        return FromBits(a.bits_ | b.bits_);
    }
    friend constexpr TDXDrawOptions operator-(TDXDrawOptions a, TDXDrawOptions b)
    {
        return FromBits(a.bits_ & ~b.bits_);
    }
    friend constexpr TDXDrawOptions operator*(TDXDrawOptions a, TDXDrawOptions b)
    {
        return FromBits(a.bits_ & b.bits_);
    }
    friend constexpr bool operator==(TDXDrawOptions, TDXDrawOptions) = default;

private:
    static constexpr std::uint32_t Bit(TDXDrawOption m) { return std::uint32_t{1} << m; }
    static constexpr TDXDrawOptions FromBits(std::uint32_t bits)
    {
        TDXDrawOptions s;
        s.bits_ = bits;
        return s;
    }
    std::uint32_t bits_ = 0;
};

namespace display {

// The options in force after Options became requested. Before initialisation
// they follow the requested set with the members that cannot apply dropped;
// while initialised only doWaitVBlank, doStretch and doCenter follow it and
// every other member keeps its value in active.
TDXDrawOptions DeriveActiveOptions(TDXDrawOptions requested, TDXDrawOptions active, DisplayState state);

// The requested full-screen mode and how a substitute may differ from it.
struct DisplayModeRequest {
    platform::DisplayMode Mode;
    bool FixedBitCount = true; // a substitute has exactly the requested bit count
    bool FixedRatio = true;    // substitutes of the requested aspect ratio go first
    bool FixedSize = false;    // a substitute has exactly the requested size
};

// Whether a bit count is one the display accepts: 8, 16, 24 or 32.
bool IsValidBitCount(int bitCount);

// Sets the requested mode, or else the first qualifying substitute (the modes
// sorted by width, height, bit count; at least the requested size), trying
// those of the requested ratio first. trySet sets one mode and says whether
// it took. Returns the mode that was set, or none.
std::optional<platform::DisplayMode> ChooseDisplayMode(
    const DisplayModeRequest& request, std::vector<platform::DisplayMode> available,
    const std::function<bool(const platform::DisplayMode&)>& trySet);

} // namespace display
