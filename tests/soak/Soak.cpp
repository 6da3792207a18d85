// A long headless run of the whole program: the real SDL backend on the dummy
// driver, with a scripted keyboard in place of the real one and the wait for
// the display's refresh left out, so that ticks come as fast as they can.
// Usage: project1_soak TICKS [--rss-limit-kb N]
// Ends with status 0 when the program ran TICKS ticks and ended normally, and
// (with --rss-limit-kb) resident memory grew by no more than N kB between the
// 1,000th tick and the last.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Unit1.h"
#include "platform/UnpacedDisplay.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

long ResidentKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The keyboard, read once per tick: drives through a repeating script of
// holds (forward, turning, backward, both at once, nothing), and asks the
// program to end after the last tick.
namespace vk = platform::vk;

class ScriptedKeyboard : public platform::IKeyboard {
public:
    explicit ScriptedKeyboard(long ticks) : ticks_(ticks) {}
    bool Read(platform::KeyArray& keys) override
    {
        keys.fill(false);
        const long t = reads_++;
        const long phase = (t / 97) % 7;
        switch (phase) {
        case 0: keys[vk::Up] = true; break;
        case 1: keys[vk::Up] = keys[vk::Right] = true; break;
        case 2: keys[vk::J] = keys[vk::Left] = true; break;
        case 3: keys[vk::Numpad8] = keys[vk::Numpad2] = true; break;
        case 4: keys[vk::H] = keys[vk::L] = true; break;
        case 5: break;
        case 6: keys[vk::K] = keys[vk::Space] = keys[vk::F2] = true; break;
        }
        if (reads_ == 1001)
            rssAt1000 = ResidentKb();
        if (reads_ == ticks_ + 1) { // the poll at start-up is read 0
            rssAtEnd = ResidentKb();
            // Ended as the system ends it: the platform turns this into a close request.
            std::raise(SIGTERM);
        }
        return true;
    }
    long Reads() const { return reads_; }
    long rssAt1000 = -1;
    long rssAtEnd = -1;

private:
    long ticks_;
    long reads_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TICKS [--rss-limit-kb N]\n", argv[0]);
        return 2;
    }
    const long ticks = std::atol(argv[1]);
    long rssLimit = -1;
    if (argc >= 4 && std::strcmp(argv[2], "--rss-limit-kb") == 0)
        rssLimit = std::atol(argv[3]);
    if (ticks < 1) {
        std::fprintf(stderr, "soak: TICKS must be a positive number\n");
        return 2;
    }

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::sdl::SdlPlatform sdl;
    if (!sdl.Ok()) {
        std::fprintf(stderr, "soak: %s\n", sdl.Error().c_str());
        return 1;
    }
    const platform::Platform real = sdl.Bundle();
    ScriptedKeyboard keyboard(ticks);
    platform::UnpacedDisplay display(real.Display);
    platform::Platform bundle = real.With(display).With(keyboard);
    const int status = RunProgram(bundle, "/usr/bin/Project1");

    const long ran = keyboard.Reads() - 1;
    std::printf("soak: %ld ticks, exit status %d, tank at (%d, %d) heading %d\n", ran, status, TankX, TankY,
                Angle);
    if (status != 0 || ran < ticks)
        return 1;
    if (rssLimit >= 0) {
        const long growth = keyboard.rssAtEnd - keyboard.rssAt1000;
        std::printf("soak: resident %ld kB after 1,000 ticks, %ld kB after %ld (%+ld kB)\n",
                    keyboard.rssAt1000, keyboard.rssAtEnd, ticks, growth);
        if (keyboard.rssAt1000 < 0 || growth > rssLimit)
            return 1;
    }
    return 0;
}
