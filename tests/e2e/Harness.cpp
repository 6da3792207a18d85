#include "Harness.h"

namespace e2e {

std::unique_ptr<Child> StartProgram(XServer& server) { return StartOnServer(server, PROJECT1_PATH); }

} // namespace e2e
