#pragma once
// What the web binding asks of the page (platform/web/page.js, through the
// imports in platform/web/imports.js): plain C functions over the program's
// memory. Only the web binding's own files call them, from the loop's one
// thread (the browser's main thread, inside a task or an animation frame of
// the page's); each says what it does.

#include <cstdint>

extern "C" {

// Starts listening to the page for the program's whole run: its keys, focus,
// visibility, size, full screen, gamepads and touches; once the first
// picture is on the canvas, the service worker that keeps the page for
// offline play is registered. Called once, first.
void project1_page_start();

// The window is shown: the page queues that, and the focus gained when it is
// in front.
void project1_window_shown();

// Takes the oldest of the page's events for the window: 1 with its kind
// (platform::EventKind's value), key and Alt; 0 when none is waiting.
int project1_take_event(int* kind, int* key, int* alt);

// The loop's turn ends and the page's begins, until: kind 0 an event comes,
// 1 an event or the next animation frame, 2 an event or ms milliseconds have
// passed. 0 when it need not wait (an event is waiting already): the loop
// goes on at once. The page then calls project1_resume.
int project1_wait(int kind, int ms);

// The page's turn comes at once (a message to itself, no timer's delay),
// then project1_resume: a loop that had nothing to wait for.
void project1_again_soon();

// Whether the page can be seen and has the keyboard: the browser's answer.
int project1_in_front();

// The keys down by virtual-key code (256 bytes, 1 when down).
void project1_read_keys(std::uint8_t* keys);
// The keys the program reads (256 bytes): the page keeps only those from the
// browser, and never with Ctrl, Alt or Meta held.
void project1_claim_keys(const std::uint8_t* keys);

// The animation frames that began while the loop waited for one (wraps).
int project1_frames_begun();
// The refresh rate in Hz the animation frames keep, 0 until enough were seen.
int project1_refresh_rate();

// Whether the page has its canvas with a 2D drawing.
int project1_canvas_ready();
// Gives the canvas its size on the page times the device-pixel ratio as its
// own pixels and says them; 0 when it has no 2D drawing, 2 when that was a
// new size (which leaves the canvas all opaque black), else 1.
int project1_canvas_pixels(int* width, int* height);
// Puts count rectangles (x, y, w, h each, in the picture) of the RGBA
// picture of width x height onto the canvas, the picture's corner at (left,
// top); with blackFirst (1), the whole canvas is made opaque black first. 0
// when it cannot be drawn on.
int project1_put_picture(const std::uint8_t* rgba, int width, int height, int left, int top, const int* rects,
                         int count, int blackFirst);

// The failure box: the caption, the stop icon, the text and OK, over the
// page, modal. 1 when it is shown; once it is closed the page calls
// project1_resume. 0 when the page cannot show one.
int project1_show_box(const char* text, const char* caption);

// The connected gamepads, in the browser's order.
int project1_gamepad_count();
// Reads the id-th connected gamepad (as counted by the last
// project1_gamepad_count): 3 axes from -32768 to 32767 and 32 buttons.
// 0 when it is no longer there.
int project1_gamepad_read(int id, int* axes, std::uint8_t* buttons);

// The touch stick's finger: 1 with its way from where it went down, each
// axis from -travel to travel; 0 (and both 0) while no finger is down.
int project1_touch_read(int* x, int* y, int travel);

// Called by the page whenever the loop's wait ends (and after the failure
// box is closed): the loop runs its passes until it waits again.
void project1_resume();
}
