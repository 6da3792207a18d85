// One whole frame of the program, four ways:
//   compose  - our drawing: clear, the background, the rotated keyed tank, the
//              two status texts through the canvas (SDL2_ttf behind it);
//   floor    - a 960,000-byte fill and a 960,000-byte copy, the least any
//              800x600 16-bit compose can cost;
//   peer     - the same frame by SDL2's own software renderer into an 800x600
//              RGB565 surface (SDL_RenderCopyEx for the tank, SDL2_ttf text);
//   present  - uploading and showing one frame through the SDL display on the
//              dummy driver, at 1:1 and at the sharp fractional scale.
// BM_Ratios times compose, floor and peer interleaved in one loop and reports
// compose/floor (target <= 1.5) and peer/compose (target >= 3).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "assets/Pictures.h"
#include "platform/sdl/SdlPlatform.h"
#include "bench/reference/SdlReference.h"
#include "platform/sdl/SdlText.h"
#include "render/Canvas.h"
#include "render/ColorConversion.h"
#include "render/DirectDrawSurface.h"
#include "render/Draw.h"
#include "render/StoredPicture.h"

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr int Heading = 41; // not a multiple of 64

// The program's own pictures, converted as the image set converts them.
TDirectDrawSurface Converted(assets::Picture picture)
{
    const TDIB dib = TDIB::ReadStored(assets::StoredPicture(picture));
    TDirectDrawSurface surface(dib.Width(), dib.Height());
    render::CopyConverted(dib, surface);
    return surface;
}

TDirectDrawSurface MakeBack() { return Converted(assets::Picture::back); }

TDirectDrawSurface MakeTank()
{
    TDirectDrawSurface tank = Converted(assets::Picture::t1);
    tank.SetColorKey(render::ColorToRgb565(clWhite));
    return tank;
}

struct Compose {
    TDirectDrawSurface backBuffer{Width, Height};
    TDirectDrawSurface back = MakeBack();
    TDirectDrawSurface tank = MakeTank();
    platform::sdl::SdlText text;
    TDirectDrawSurfaceCanvas canvas{&backBuffer, text, 96};
    std::string angleText = std::to_string(Heading);
    std::string fpsText = "fps:60";

    void Frame()
    {
        backBuffer.Fill(0);
        render::DrawImage(backBuffer, back, 0, 0, render::Keying::Opaque);
        render::DrawImageRotated(backBuffer, tank, 400, 300, 41, 46, 0.5, 0.5, Heading,
                                 render::Keying::SkipColorKey);
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = 0xFFFFFF;
        canvas.Font.SetSize(10);
        canvas.TextOut(250, 570, angleText);
        canvas.TextOut(50, 570, fpsText);
        canvas.ReleaseContext();
    }
};

struct Floor {
    std::vector<std::uint8_t> target = std::vector<std::uint8_t>(Width * Height * 2);
    std::vector<std::uint8_t> source = std::vector<std::uint8_t>(Width * Height * 2, 0x5A);

    void Frame()
    {
        std::memset(target.data(), 0, target.size());
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
};

// SDL2's own way: textures and SDL_RenderCopyEx on the software renderer.
struct Peer {
    TDirectDrawSurface back = MakeBack();
    TDirectDrawSurface tank = MakeTank();
    platform::sdl::SdlSoftwareFrame frame{back.Pixels(), tank.Pixels(),   tank.Width(),
                                          tank.Height(), tank.ColorKey(), Heading};
    bool ok = frame.Ok();
    using Texts = platform::sdl::SdlSoftwareFrame::Texts;

    void Frame(Texts texts = Texts::MadeOnce)
    {
        frame.Frame(texts);
        benchmark::ClobberMemory();
    }
};

void BM_Compose(benchmark::State& state)
{
    Compose compose;
    for (auto _ : state) {
        compose.Frame();
        benchmark::DoNotOptimize(compose.backBuffer.Pixels());
    }
    state.SetBytesProcessed(state.iterations() * Width * Height * 2);
}
BENCHMARK(BM_Compose);

// The heading text changes on every frame (the tank keeps turning).
void BM_ComposeTurning(benchmark::State& state)
{
    Compose compose;
    int angle = 0;
    for (auto _ : state) {
        compose.angleText = std::to_string(angle++ % 1000);
        compose.Frame();
        benchmark::DoNotOptimize(compose.backBuffer.Pixels());
    }
}
BENCHMARK(BM_ComposeTurning);

void BM_Floor(benchmark::State& state)
{
    Floor floor;
    for (auto _ : state)
        floor.Frame();
    state.SetBytesProcessed(state.iterations() * Width * Height * 2);
}
BENCHMARK(BM_Floor);

void BM_Peer(benchmark::State& state)
{
    Peer peer;
    if (!peer.ok) {
        state.SkipWithError("SDL's software renderer could not be set up");
        return;
    }
    for (auto _ : state)
        peer.Frame();
}
BENCHMARK(BM_Peer);

void BM_PeerTextEachFrame(benchmark::State& state)
{
    Peer peer;
    if (!peer.ok) {
        state.SkipWithError("SDL's software renderer could not be set up");
        return;
    }
    for (auto _ : state)
        peer.Frame(Peer::Texts::RenderedEachFrame);
}
BENCHMARK(BM_PeerTextEachFrame);

// Compose, floor and peer in turn, so that all three see the same machine
// at the same moment; the best of many batches of each counts.
void BM_Ratios(benchmark::State& state)
{
    Compose compose;
    Floor floor;
    Peer peer;
    if (!peer.ok) {
        state.SkipWithError("SDL's software renderer could not be set up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto best = [](auto& work, double& bestNs) {
        constexpr int Batch = 20;
        const auto start = Clock::now();
        for (int i = 0; i < Batch; ++i)
            work.Frame();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / Batch;
        bestNs = std::min(bestNs, ns);
    };
    double composeNs = 1e300, floorNs = 1e300, peerNs = 1e300;
    for (auto _ : state) {
        best(compose, composeNs);
        best(floor, floorNs);
        best(peer, peerNs);
    }
    state.counters["compose_us"] = composeNs / 1000;
    state.counters["floor_us"] = floorNs / 1000;
    state.counters["peer_us"] = peerNs / 1000;
    state.counters["compose/floor"] = composeNs / floorNs;
    state.counters["peer/compose"] = peerNs / composeNs;
}
BENCHMARK(BM_Ratios)->Iterations(200)->Unit(benchmark::kMillisecond);

// SDL's video on the dummy driver with one window, for the present figures.
struct DummyScreen {
    std::unique_ptr<platform::sdl::SdlPlatform> sdl;
    platform::IDisplayDevice* display = nullptr;
    bool ok = false;

    explicit DummyScreen(platform::DisplayMode mode)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sdl = std::make_unique<platform::sdl::SdlPlatform>();
        if (!sdl->Ok())
            return;
        platform::Platform bundle = sdl->Bundle();
        display = &bundle.Display;
        platform::WindowSettings settings;
        settings.ClientWidth = Width;
        settings.ClientHeight = Height;
        if (mode.Width == 0)
            mode = platform::sdl::DesktopMode();
        ok = bundle.Window.Create(settings) && display->Open() == platform::OpenResult::Ok &&
             display->SetMode(mode) && display->MakeScreen();
    }
};

void PresentBench(benchmark::State& state, platform::DisplayMode mode)
{
    DummyScreen screen(mode);
    if (!screen.ok) {
        state.SkipWithError("no SDL dummy display");
        return;
    }
    TDirectDrawSurface frame = MakeBack();
    for (auto _ : state)
        if (!screen.display->ShowPicture(frame.Pixels(), frame.Pitch(), frame.Width(), frame.Height(), 0, 0))
            state.SkipWithError("the picture could not be shown");
}

// The dummy driver's desktop is 1024x768: an 800x600 mode is shown at the
// sharp fractional scale (doubled, then down to 1024x768).
void BM_Present800x600Sharp(benchmark::State& state) { PresentBench(state, {800, 600, 16}); }
BENCHMARK(BM_Present800x600Sharp)->Unit(benchmark::kMicrosecond);

// The desktop's own size: 1:1.
void BM_PresentOneToOne(benchmark::State& state) { PresentBench(state, {}); }
BENCHMARK(BM_PresentOneToOne)->Unit(benchmark::kMicrosecond);

} // namespace
