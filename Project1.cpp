// The program's entry: the real platform, then the program's course. On
// Windows SDL's own entry (SDL2main) starts it as SDL_main, in a program
// without a console.

#include <iostream>
#include <string>

#include "Unit1.h"
#include "platform/sdl/SdlMain.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/Target.h"

int main(int, char** argv)
{
    const std::string program = platform::sdl::target::ProgramFile(argv[0]);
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
