#pragma once
// Which keys the page keeps from the browser (Emscripten only). SDL's own
// key listener keeps the browser's default action from every key it sees,
// so that F5 would not reload, F11 not go full screen, Ctrl+L not reach the
// address bar and Tab not leave the page. Here only the keys the program
// reads are kept from the browser; SDL still sees every key.
//
// SdlKeyboard::Claim calls ClaimKeys when the input component opens the
// keyboard, after SDL has started; the rest happens in the page's key
// events.

#include "platform/Platform.h"

namespace platform::sdl::web {

// keys: by virtual-key code, those the program reads. From now on a key
// event keeps its default action from the browser only when SDL takes it
// for one of those keys, it comes with none of Ctrl, Alt and Meta (those are
// the browser's shortcuts, Ctrl+L among them, although L drives), and it is
// not aimed at the page's failure box. A second call replaces the keys.
void ClaimKeys(const KeyArray& keys);

} // namespace platform::sdl::web
