#include "platform/sdl/web/PageKeys.h"

#include <SDL.h>
#include <emscripten.h>

#include "platform/sdl/SdlInput.h"

// A listener of ours comes first for every key event (the capture phase of
// the window, where SDL listens in the bubble phase) and turns the event's
// own preventDefault into nothing, so that SDL's call of it does nothing.
// While SDL handles the event it sends its key event, which our watch sees
// at once: for a claimed key the watch keeps the default action from the
// browser itself. A key pressed while its default is kept gives no keypress,
// so no keypress needs keeping.

// clang-format off
EM_JS(void, project1_listen_to_keys, (), {
    var keys = Module.project1Keys = {event: null};
    var take = function(e) {
        keys.event = e;
        e.preventDefault = function() {};
    };
    var types = ['keydown', 'keyup', 'keypress'];
    for (var i = 0; i < types.length; ++i) window.addEventListener(types[i], take, {capture: true});
});

EM_JS(void, project1_keep_key, (int down), {
    var e = Module.project1Keys.event;
    if (!e || e.type !== (down ? 'keydown' : 'keyup')) return;
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    var target = e.target;
    if (target && target.closest && target.closest('dialog')) return;
    Event.prototype.preventDefault.call(e);
});
// clang-format on

namespace platform::sdl::web {

namespace {

KeyArray claimed{};

// Called by SDL as it queues each event, inside the page's key event that
// made it.
int WatchKeys(void*, SDL_Event* event)
{
    if (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)
        return 1;
    const int vk = VirtualKeyOfScancode(event->key.keysym.scancode);
    if (vk > 0 && claimed[static_cast<std::size_t>(vk)])
        project1_keep_key(event->type == SDL_KEYDOWN ? 1 : 0);
    return 1;
}

} // namespace

void ClaimKeys(const KeyArray& keys)
{
    static bool listening = false;
    claimed = keys;
    if (listening)
        return;
    listening = true;
    project1_listen_to_keys();
    SDL_AddEventWatch(WatchKeys, nullptr);
}

} // namespace platform::sdl::web
