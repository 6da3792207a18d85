#pragma once
// The end-to-end tests' view of a run: the shared X server, window manager
// and child process pieces, and the program under test started on a server.
// Every test under tests/e2e builds its run from these.

#include <memory>

#include "tests/xsession/XSession.h"

namespace e2e {

// The real program on server, through SDL's X11 driver.
std::unique_ptr<Child> StartProgram(XServer& server);

} // namespace e2e
