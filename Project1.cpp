// The program's entry: the real platform, then the program's course.

#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>

#include "Unit1.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

// The program file, for the application's title.
std::string ProgramFile(const char* argv0)
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0)
        return std::string(path, static_cast<std::size_t>(n));
    return argv0 ? argv0 : "Project1";
}

} // namespace

int main(int, char** argv)
{
    const std::string program = ProgramFile(argv[0]);
    platform::sdl::SdlPlatform sdl(ApplicationTitleFor(program));
    if (!sdl.Ok()) {
        std::cerr << ApplicationTitleFor(program) << ": " << sdl.Error() << std::endl;
        return 1;
    }
    platform::Platform bundle = sdl.Bundle();
    return RunProgram(bundle, program);
}
