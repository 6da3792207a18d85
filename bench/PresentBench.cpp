// Processor time per shown frame of the program's 800x600 picture, full
// screen on an X server of 800x600, 1920x1080 and 3840x2160: the CPU
// presenter, the GPU presenter (opengl), and the usual SDL2 way (textures and
// SDL_RenderPresent on SDL's default accelerated renderer), interleaved frame
// by frame in one run. The time is the whole process's (every thread, so
// Mesa's rasteriser threads too), not the X server's. Nothing waits for the
// refresh. Each size starts its own Xvfb, so this needs Xvfb but no DISPLAY.
// Here there is no GPU: opengl runs on Mesa's llvmpipe, for the GPU presenter
// and for the usual way alike.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlReference.h"

namespace {

// An Xvfb of that size on a free display, ended with the object.
class Xvfb {
public:
    Xvfb(int width, int height)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            name_ += c;
        close(fds[0]);
        if (!name_.empty())
            name_ = ":" + name_;
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

double ProcessCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_Presenters(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Xvfb server(width, height);
    if (server.Name().empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        platform::sdl::SdlPlatform sdl;
        if (!sdl.Ok()) {
            state.SkipWithError(sdl.Error().c_str());
            return;
        }
        using platform::sdl::ShowWay;
        platform::sdl::SdlShowWay cpu(ShowWay::CpuPresenter), gpu(ShowWay::GpuPresenter), usual(ShowWay::UsualSdl);
        if (!cpu.Ok() || !gpu.Ok() || !usual.Ok()) {
            state.SkipWithError("a way of showing cannot be made here");
            return;
        }
        // Two pictures in turn, so that no frame is the same as the last.
        std::vector<std::uint16_t> pictures[2];
        for (int k = 0; k < 2; ++k) {
            pictures[k].resize(800 * 600);
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x)
                    pictures[k][static_cast<std::size_t>(y) * 800 + x] =
                        static_cast<std::uint16_t>((x * 2654435761u + y * 40503u + k * 977u) >> 9);
        }
        for (int i = 0; i < 5; ++i) {
            cpu.Show(pictures[i % 2].data());
            gpu.Show(pictures[i % 2].data());
            usual.Show(pictures[i % 2].data());
        }
        double cpuUs = 0, gpuUs = 0, usualUs = 0;
        long long n = 0;
        for (auto _ : state) {
            const std::uint16_t* picture = pictures[n % 2].data();
            const double t0 = ProcessCpuUs();
            cpu.Show(picture);
            const double t1 = ProcessCpuUs();
            gpu.Show(picture);
            const double t2 = ProcessCpuUs();
            usual.Show(picture);
            const double t3 = ProcessCpuUs();
            cpuUs += t1 - t0;
            gpuUs += t2 - t1;
            usualUs += t3 - t2;
            ++n;
        }
        state.counters["cpu_ms"] = cpuUs / n / 1000;
        state.counters["gpu_ms"] = gpuUs / n / 1000;
        state.counters["usual_ms"] = usualUs / n / 1000;
        state.counters["cpu/usual"] = cpuUs / usualUs;
        state.counters["gpu/usual"] = gpuUs / usualUs;
    }
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK(BM_Presenters)->Args({800, 600})->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Presenters)->Args({1920, 1080})->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Presenters)->Args({3840, 2160})->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
