#pragma once
// The page kept for offline play (Emscripten only): registers the page
// folder's service worker (service-worker.js, written by the build with the
// page's files and a cache named by their content), which keeps the files
// of one build, answers from the network while it is up and from those
// files when it is not.
//
// SdlPlatform calls KeepForOffline once, at start. Where the browser has no
// service workers (a page not served over HTTPS or from this machine),
// nothing happens: the page plays online only.

namespace platform::sdl::web {

void KeepForOffline();

} // namespace platform::sdl::web
