/*
 * Registers the page's service worker from inline JavaScript. Nothing is registered where service
 * workers are missing or the page is not a secure context.
 */
#include "platform/sdl/web/Offline.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, project1_keep_for_offline, (), {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('service-worker.js').catch(function(e) {
        // A failed registration is only logged.
        console.log('Project1 will not play offline: ' + e);
    });
});
// clang-format on

namespace platform::sdl::web {

void KeepForOffline() { project1_keep_for_offline(); }

} // namespace platform::sdl::web
