#include "platform/web/PageLoop.h"

#include <emscripten.h>

#include <utility>

#include "platform/web/Page.h"

namespace platform::web {

namespace {

// A loop that never waits (nothing paces it: no screen) still leaves the
// page its turn after this long, counted from the end of the run's first
// pass: the pass the page resumed the loop for (a tick, in an animation
// frame) may take what it takes on a busy machine, and the few after it
// that lead to the next wait still ask for the next frame from inside this
// one, which a run cut short would miss.
constexpr double LongestRunMs = 10;

Pass loop;
bool yielded = false;
bool running = false;

} // namespace

void Run(Pass pass)
{
    loop = std::move(pass);
    project1_resume();
}

void Yield() { yielded = true; }

// The page itself resumes nothing while its box is open: the loop waits
// for nothing then, and the box's close resumes it.
void Hold() { yielded = true; }

} // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void project1_resume()
{
    using namespace platform::web;
    // A wait's end that comes while passes run (a page's call back into the
    // program) changes nothing: the pass under way goes on.
    if (running || !loop)
        return;
    running = true;
    double start = 0;
    for (bool first = true;; first = false) {
        yielded = false;
        if (!loop()) {
            loop = nullptr;
            break;
        }
        if (yielded)
            break;
        if (first)
            start = emscripten_get_now();
        else if (emscripten_get_now() - start > LongestRunMs) {
            project1_again_soon();
            break;
        }
    }
    running = false;
}
