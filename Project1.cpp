// The program's entry: the real platform, then the program's course. On
// Windows SDL's own entry (SDL2main) starts it as SDL_main, in a program
// without a console.

#include <climits>
#include <iostream>
#include <string>

#include "Unit1.h"
#include "platform/sdl/SdlMain.h"
#include "platform/sdl/SdlPlatform.h"

// Last: windows.h defines macros that clash with the form's names.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The program file, for the application's title.
std::string ProgramFile(const char* argv0)
{
#ifdef _WIN32
    // Long paths may exceed MAX_PATH: grow until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            break;
        if (n < path.size()) {
            path.resize(n);
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(n), nullptr, 0,
                                                  nullptr, nullptr);
            std::string utf8(static_cast<std::size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(n), utf8.data(), bytes, nullptr,
                                nullptr);
            return utf8;
        }
        path.resize(path.size() * 2);
    }
#else
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0)
        return std::string(path, static_cast<std::size_t>(n));
#endif
    return argv0 ? argv0 : "Project1";
}

} // namespace

int main(int, char** argv)
{
    const std::string program = ProgramFile(argv[0]);
    platform::sdl::SdlPlatform sdl(ApplicationTitleFor(program));
    if (!sdl.Ok()) {
        platform::sdl::ReportStartFailure(ApplicationTitleFor(program), sdl.Error());
        return 1;
    }
    platform::Platform bundle = sdl.Bundle();
    const int status = RunProgram(bundle, program);
    // A display server that went away ended the run: that is a failure.
    if (const std::string lost = sdl.DisplayLost(); !lost.empty()) {
        std::cerr << FailureLine(ApplicationTitleFor(program), "the display connection was lost", lost)
                  << std::endl;
        return 1;
    }
    return status;
}
