#pragma once
// What a presenter with several buffers must know to bring one up to date,
// and which buffer takes the next picture. Plain code; its tests need no
// window system. StaleAreas is the CPU presenter's, for the buffers of
// whatever sink it writes into (one for most, up to four for our Wayland
// buffers), at every show; BufferTurns is WaylandSink's, at every show and
// whenever the compositor gives a buffer back. When the compositor's screen
// takes its next picture is CompositorTiming's.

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

// Which of a sink's buffers takes the next picture: the first that the
// compositor does not hold; when it holds them all, a new one while there
// is room for more; else a wait until it gives one back. A buffer handed to
// the compositor is held until it says it is done with it (sway gives one
// back when the next commit replaces it, so three take turns).
class BufferTurns {
public:
    // The buffers a sink makes at most.
    explicit BufferTurns(int most);
    enum class Step {
        Use,  // Buffer is free
        Make, // make one more: it will be Buffer
        Wait, // every buffer is held and there is no room for more
    };
    struct Next {
        Step What = Step::Wait;
        int Buffer = -1;
    };
    Next Pick() const;
    // A buffer made, at the end, not held.
    void Added();
    // Handed to the compositor, or given back by it; a buffer unknown here
    // (one gone with Clear) changes nothing.
    void Held(int buffer);
    void Released(int buffer);
    // Every buffer is gone (the output's size changed, or the sink ends).
    void Clear() { held_.clear(); }
    int Count() const { return static_cast<int>(held_.size()); }

private:
    int most_;
    std::vector<bool> held_; // room for `most`, so that a show allocates nothing
};

} // namespace platform::present
