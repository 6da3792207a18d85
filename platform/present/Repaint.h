#pragma once
// Whether the next show must repaint the whole screen (bars too) or only the
// rectangles that changed, and why: the one place that fact is kept. The
// screen may not hold the picture shown last for many reasons, found in
// several layers; each layer that finds one marks it here, and every layer
// that writes asks Whole() instead of deciding again.
//
// Owned by SdlDisplay, one for its screen. The display marks the first show,
// a new presenter, the window's changes (an expose, a size change, the focus
// back, a render reset), a cleared screen and a show that failed; it hands
// the repaint to the presenter with every show, and calls Shown once a show
// reached the screen. The CPU presenter marks what only it sees: the picture
// placed anew on a surface of another size, a buffer that is another surface
// than the one it last wrote, a buffer that is not up to date. Plain code.

#include <cstdint>

namespace platform::present {

// Why the screen may not hold the last picture.
enum class Stale : std::uint8_t {
    FirstShow,     // a new screen has shown nothing yet
    NewPresenter,  // a new way to the screen has shown nothing yet
    WindowChanged, // exposed, resized, the focus back, render targets reset
    Cleared,       // the screen was cleared to black
    ShowFailed,    // a show that failed may have left the screen half new
    NewPlace,      // the output's size changed: the picture lands elsewhere
    NewSurface,    // the buffer taken is another surface than the one written last
    BufferBehind,  // the buffer taken missed too much, or was never written
};

// What a show writes: the changed rectangles, or the whole screen.
enum class Extent { Changes, Whole };

class Repaint {
public:
    // A new screen: its first show is whole.
    Repaint() { Mark(Stale::FirstShow); }

    // The screen may not hold the last picture, for this reason: the next
    // show is whole.
    void Mark(Stale why) { reasons_ |= Bit(why); }
    // Whether the show under way (or the next) must be whole, and why.
    bool Whole() const { return reasons_ != 0; }
    bool Has(Stale why) const { return (reasons_ & Bit(why)) != 0; }
    Extent Due() const { return Whole() ? Extent::Whole : Extent::Changes; }
    // A show reached the screen: the screen holds it, and the next show
    // brings up to date only what changed.
    void Shown() { reasons_ = 0; }

private:
    static std::uint32_t Bit(Stale why) { return std::uint32_t{1} << static_cast<unsigned>(why); }
    std::uint32_t reasons_ = 0;
};

} // namespace platform::present
