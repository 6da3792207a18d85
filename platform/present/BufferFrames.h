#pragma once
// What a presenter with several buffers of its own must know to bring one up
// to date. Plain code, driven by WaylandPresenter on every show; its tests
// need no window system. When the compositor's screen takes its next picture
// is CompositorTiming's.

#include <cstddef>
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
    // written). The answer is held here until the next Take; the lists keep
    // their room, so a show in the steady state allocates nothing.
    struct Owed {
        std::vector<PixelRect> Rects;
        bool Whole = false;
    };
    const Owed& Take(int writing, const std::vector<PixelRect>& changed);
    // Every buffer is repainted whole next time.
    void ForgetAll();

private:
    struct Debt {
        std::vector<PixelRect> Rects;
        bool Whole = true;
    };
    // Owes everything from now on, keeping its list's room.
    static void OweWhole(Debt& debt);
    std::vector<Debt> owed_;
    Owed taken_;
};

} // namespace platform::present
