#include "platform/web/PageLoop.h"

#include <emscripten.h>

#include <utility>

#include "platform/web/Page.h"

namespace platform::web {

namespace {

// A loop that never waits (nothing paces it: no screen) still leaves the
// page its turn after this long.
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
    const double start = emscripten_get_now();
    for (;;) {
        yielded = false;
        if (!loop()) {
            loop = nullptr;
            break;
        }
        if (yielded)
            break;
        if (emscripten_get_now() - start > LongestRunMs) {
            project1_again_soon();
            break;
        }
    }
    running = false;
}
