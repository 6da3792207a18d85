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

#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/SdlPlatform.h"
#include "bench/reference/SdlReference.h"
#include "tests/xsession/XSession.h"

namespace {

double ProcessCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_Presenters(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    e2e::XServer server(width, height);
    if (!server.Ok()) {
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
        platform::sdl::SdlShowWay cpu(ShowWay::CpuPresenter), gpu(ShowWay::GpuPresenter),
            usual(ShowWay::UsualSdl);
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
