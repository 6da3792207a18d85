#pragma once
// What every display of the logical screen does alike, whatever way it takes
// to the screen: where the picture lands on an output, a picture that covers
// only part of the logical screen laid over it, and 32-bit pixels turned from
// XRGB into a canvas's RGBA bytes. Plain code: the SDL display and its CPU
// presenter, and the page's display, call it at every show.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/present/PixelRect.h"

namespace platform::present {

// The largest rectangle of the screen's aspect that fits the output, centred
// (at least one pixel each way).
PixelRect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight);

// The part of a width x height picture (pitch in pixels) at (x, y) that lies
// on the logical screen (screenWidth x screenHeight, its pixels at `screen`)
// copied over it; the rest of the screen is left as it is.
void LayOver(std::uint16_t* screen, int screenWidth, int screenHeight, const std::uint16_t* pixels, int pitch,
             int width, int height, int x, int y);

// Red and blue swapped in the rectangle r of 32-bit pixels (first is the top
// left pixel of the area r is in, pitch in pixels): XRGB8888 as the scaler
// writes it becomes XBGR8888, a canvas's RGBA bytes in memory.
void SwapRedAndBlue(std::uint32_t* first, int pitch, const PixelRect& r);

// What a display has of its screen, besides the logical screen.
enum class ScreenState { Made, Missing, Lost };

// A lost screen before a missing one: a display that lost its screen says so
// whether or not it still holds its parts.
inline ScreenState StateOf(bool lost, bool made)
{
    return lost ? ScreenState::Lost : made ? ScreenState::Made : ScreenState::Missing;
}

// The logical screen a display keeps for pictures that cover only part of
// it. The SDL display and the page's display make it with each screen, drop
// it with the screen, clear it on ClearScreen and ask it at each ShowPicture
// what to present.
class LogicalScreen {
public:
    // What to present: pixels at pitch (in pixels), the whole screen.
    struct Shown {
        const std::uint16_t* Pixels;
        int Pitch;
    };

    // A black screen of width x height.
    void Make(int width, int height);
    // No screen: Refusal says so until the next Make.
    void Drop();
    // Every pixel black, as the next part laid over it finds it.
    void Clear();
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Why a width x height picture cannot be shown, or empty when it can;
    // state is what the display has of the rest of its screen.
    std::string Refusal(ScreenState state, const std::uint16_t* pixels, int width, int height) const;
    // What to present for a picture (Refusal empty) at (x, y): the picture
    // itself when it is the whole screen, as every frame is, with no copy of
    // it kept; else the kept screen with the part of the picture on it laid
    // over it. What was shown whole is not kept, so a part laid over after
    // it finds black around it.
    Shown Over(const std::uint16_t* pixels, int pitch, int width, int height, int x, int y);

private:
    // Every pixel of the kept screen black.
    void Black();

    // Made black by one fill of its bytes (a vector made at its size sets
    // each pixel by a call in the size-optimised page build).
    std::unique_ptr<std::uint16_t[]> pixels_;
    int width_ = 0;
    int height_ = 0;
    // Whether pixels_ holds what the screen shows (not after a whole picture).
    bool current_ = true;
};

} // namespace platform::present
