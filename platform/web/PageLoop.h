#pragma once
// The message loop in a page: the browser never lets a page block, so the
// loop runs one pass at a time, in the page's own turns (an animation frame's
// callback, an event's task, a timer), and the page's turn comes where the
// loop would wait. The passes are the application's own, in their order:
// waiting messages first, one per pass; the tick on an idle pass; and the
// window's waits (WebWindow) end the run of passes instead of blocking, the
// page resuming it once what the wait was for has come. So the loop's order
// is the desktop's, and a tick that waits for the next refresh runs inside
// that frame's callback, before the frame is painted.
//
// The page's main calls Run once, with the pass; the window's waits call
// Yield, the failure box Hold.

#include <functional>

namespace platform::web {

// One pass of the loop; false once the loop has ended (then it is never
// called again).
using Pass = std::function<bool()>;

// Runs passes until one yields, then again whenever the page resumes the loop.
void Run(Pass pass);

// The pass under way is the last of this run: the page has been asked to
// resume the loop when what it waits for comes.
void Yield();

// The same, and no pass runs while the failure box is open: the page
// resumes the loop when it is closed, as a modal box returns on the desktop.
void Hold();

} // namespace platform::web
