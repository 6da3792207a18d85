// One shown frame while the tank drives and turns, the presenter's two ways:
//   partial  - find the changed rectangles against the last picture, scale
//              only what they reach and write it as XRGB8888 (the window
//              surface's format), as the CPU presenter does;
//   whole565 - the presenter's old way: the whole picture scaled in RGB565
//              (at 1:1 a plain copy of its 960,000 bytes), before SDL
//              converted it;
//   whole8888 - a whole repaint in XRGB8888 (first frame, expose, layout);
//   find     - the change finder alone, the part that costs the same at
//              every screen size.
// Two frames, composed once with the program's own drawing (the tank moved
// and turned, both status texts changed), are shown alternately. The outputs
// are the 4:3 rectangles of an 800x600, a 1920x1080 and a 3840x2160 screen.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "assets/Pictures.h"
#include "platform/present/ChangeFinder.h"
#include "platform/present/SharpScaler.h"
#include "platform/sdl/SdlText.h"
#include "render/Canvas.h"
#include "render/ColorConversion.h"
#include "render/DirectDrawSurface.h"
#include "render/Draw.h"
#include "render/StoredPicture.h"

namespace {

using platform::present::ChangeFinder;
using platform::present::PixelRect;
using platform::present::SharpScaler;

TDirectDrawSurface Converted(assets::Picture picture)
{
    const TDIB dib = TDIB::ReadStored(assets::StoredPicture(picture));
    TDirectDrawSurface surface(dib.Width(), dib.Height());
    render::CopyConverted(dib, surface);
    return surface;
}

// The tick's picture: the background, the tank, the two status texts.
std::vector<std::uint16_t> Frame(int x, int y, int heading, int fps)
{
    static const TDirectDrawSurface back = Converted(assets::Picture::back);
    static const TDirectDrawSurface tank = [] {
        TDirectDrawSurface t = Converted(assets::Picture::t1);
        t.SetColorKey(render::ColorToRgb565(clWhite));
        return t;
    }();
    static platform::sdl::SdlText text;
    TDirectDrawSurface buffer(800, 600);
    TDirectDrawSurfaceCanvas canvas(&buffer, text, 96);
    buffer.Fill(0);
    render::DrawImage(buffer, back, 0, 0, render::Keying::Opaque);
    render::DrawImageRotated(buffer, tank, x, y, 41, 46, 0.5, 0.5, heading, render::Keying::SkipColorKey);
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = 0xFFFFFF;
    canvas.Font.SetSize(10);
    canvas.TextOut(250, 570, std::to_string(heading));
    canvas.TextOut(50, 570, "fps:" + std::to_string(fps));
    canvas.ReleaseContext();
    return {buffer.Pixels(), buffer.Pixels() + 800 * 600};
}

enum Way { Partial, Whole565, Whole8888, Find };

void BM_ShownFrame(benchmark::State& state, Way way)
{
    const int outWidth = static_cast<int>(state.range(0));
    const int outHeight = static_cast<int>(state.range(1));
    const std::vector<std::uint16_t> frames[2] = {Frame(400, 300, 41, 60), Frame(402, 297, 42, 59)};
    SharpScaler scaler(800, 600, outWidth, outHeight);
    ChangeFinder finder(800, 600);
    const auto count = static_cast<std::size_t>(outWidth) * outHeight;
    std::vector<std::uint16_t> out565(count);
    std::vector<std::uint32_t> out8888(count);
    finder.Find(frames[1].data(), 800);
    long long rects = 0, pixels = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        const std::uint16_t* frame = frames[n++ & 1].data();
        switch (way) {
        case Partial:
            for (const PixelRect& changed : finder.Find(frame, 800)) {
                const PixelRect cover = scaler.Cover(changed);
                scaler.ScaleRect(frame, 800, cover, out8888.data(), outWidth);
                ++rects;
                pixels += static_cast<long long>(cover.Width) * cover.Height;
            }
            break;
        case Whole565:
            if (scaler.Nearest() && outWidth == 800)
                std::copy_n(frame, count, out565.data());
            else
                scaler.Scale(frame, 800, out565.data(), outWidth);
            break;
        case Find: rects += static_cast<long long>(finder.Find(frame, 800).size()); break;
        case Whole8888:
            scaler.ScaleRect(frame, 800, {0, 0, outWidth, outHeight}, out8888.data(), outWidth);
            break;
        }
        benchmark::DoNotOptimize(out565.data());
        benchmark::DoNotOptimize(out8888.data());
        benchmark::ClobberMemory();
    }
    if (way == Partial) {
        state.counters["rects"] = static_cast<double>(rects) / static_cast<double>(state.iterations());
        state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(state.iterations());
    }
}
#define SHOWN_FRAME(name, way)                                                                               \
    BENCHMARK_CAPTURE(BM_ShownFrame, name, way)                                                              \
        ->Args({800, 600})                                                                                   \
        ->Args({1440, 1080})                                                                                 \
        ->Args({2880, 2160})                                                                                 \
        ->Unit(benchmark::kMicrosecond)
SHOWN_FRAME(partial, Partial);
SHOWN_FRAME(whole565, Whole565);
SHOWN_FRAME(whole8888, Whole8888);
BENCHMARK_CAPTURE(BM_ShownFrame, find, Find)->Args({800, 600})->Unit(benchmark::kMicrosecond);

} // namespace
