#pragma once
// The cause the SDL backend records when one of its calls fails: our own words
// for what could not be done, then SDL's error text when it has one. The
// backend clears SDL's text before a call whose failure it reports
// (SDL_ClearError), so that what is read afterwards belongs to that call.

#include <string>
#include <string_view>

namespace platform::sdl {

std::string SdlFailure(std::string_view what);

} // namespace platform::sdl
