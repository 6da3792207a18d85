// The present's sharp scaler on its own: the program's background picture
// (800x600 RGB565) onto the fractional screen sizes a 4:3 monitor gives, into
// a plain buffer the size of the output. The scaler is made once, as the SDL
// display makes it once per layout; each iteration is one whole Scale.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "assets/Assets.h"
#include "assets/Pictures.h"
#include "platform/present/SharpScaler.h"
#include "render/ColorConversion.h"
#include "render/DirectDrawSurface.h"
#include "render/StoredPicture.h"

namespace {

void BM_SharpScale(benchmark::State& state)
{
    const TDIB dib = TDIB::ReadStored(assets::StoredPicture(assets::Picture::back));
    TDirectDrawSurface back(dib.Width(), dib.Height());
    render::CopyConverted(dib, back);

    const int outWidth = static_cast<int>(state.range(0));
    const int outHeight = static_cast<int>(state.range(1));
    platform::present::SharpScaler scaler(back.Width(), back.Height(), outWidth, outHeight);
    std::vector<std::uint16_t> out(static_cast<std::size_t>(outWidth) * outHeight);
    for (auto _ : state) {
        scaler.Scale(back.Pixels(), back.Pitch(), out.data(), outWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * outWidth * outHeight * 2);
}
// 1.28 (doubled, then down), 1.8 (doubled) and 2.4 (tripled).
BENCHMARK(BM_SharpScale)
    ->Args({1024, 768})
    ->Args({1440, 1080})
    ->Args({1920, 1440})
    ->Unit(benchmark::kMicrosecond);

} // namespace
