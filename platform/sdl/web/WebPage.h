#pragma once
// The page the program runs in, as the SDL backend sees it in a browser
// (Emscripten only). The program's loop runs as it does on the desktop; the
// browser gets its turn at the loop's waits, which here yield to it (the
// program is built with Asyncify) instead of blocking: nothing here spins.
//
// SdlPlatform calls ListenToPage once, before SDL starts; the window's waits,
// the clock's sleep, the web presenter and the message box call the rest from
// the loop's one thread.

#include <cstdint>
#include <string>

namespace platform::sdl::web {

// Listens, for the program's whole run, to what of the page must end a wait
// at once (the page hidden or shown, its size, full screen), measures the
// browser's animation frames, and asks the browser for full screen on a
// click or on the first key.
void ListenToPage();

// Ends the wait the program is in, if any: the window calls it for every
// event that reaches SDL's queue (keys, clicks, focus, gamepads), once it is
// there.
void Wake();

// Yields to the browser until something happens on the page or ms
// milliseconds have passed; ms < 0: until something happens.
void WaitForPage(int ms);

// Yields to the browser for about us microseconds.
void Sleep(std::uint64_t us);

// Yields to the browser for a moment when the program has not done so for
// some milliseconds: a loop that has nothing to wait for (no screen to show
// on, so nothing paces it) still leaves the page its turns. Called by the
// window before it takes an event, on every pass of the loop.
void YieldIfDue();

// Yields to the browser until its next animation frame begins (the moment it
// draws the page for the display's next refresh), something happens on the
// page, or the page is hidden, whichever comes first. When the frame ends
// it, the program goes on inside the frame's own callback, so what it draws
// then is painted in that frame. The window's wait for the next refresh.
void WaitForFrameOrPage();

// The animation frames that began while the program waited for one (it
// wraps): a tick is due when this has moved on since the last tick.
std::uint32_t FramesBegun();

// The display's refresh rate in Hz as the animation frames keep it, 0 until
// enough frames have been seen.
int RefreshRate();

// The canvas's size in device pixels (its size on the page times the
// device-pixel ratio), which its own pixels are given, so that one of them
// is one of the screen's. False when the page has no canvas, or the browser
// gives it no 2D drawing.
bool CanvasPixels(int& width, int& height);

// Puts the rectangles (x, y, w, h, four ints each) of an RGBA picture of
// width x height onto the canvas at the same place. False when the canvas
// cannot be drawn on.
bool PutOnCanvas(const std::uint8_t* rgba, int width, int height, const int* rects, int count);

// The failure box in the page: the caption, the text and an OK button over
// the picture; yields to the browser until OK is pressed (or Enter or
// Escape). False when the page cannot show it.
bool ShowBox(const std::string& text, const std::string& caption);

// Whether the page can be seen and has the keyboard: the browser's own
// answer, which holds also where no focus event came (a window restored).
bool PageInFront();

} // namespace platform::sdl::web
