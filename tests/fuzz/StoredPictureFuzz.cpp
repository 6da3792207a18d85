// libFuzzer target: the stored-picture reader on arbitrary bytes. It must
// either read a picture whose every pixel lies inside the data or refuse the
// data with EInvalidGraphic; anything else (a crash, another exception, a
// read out of bounds) is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "render/StoredPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const TDIB dib = TDIB::ReadStored(std::span<const std::uint8_t>(data, size));
        if (dib.Width() <= 0 || dib.Height() <= 0)
            std::abort();
        // Every pixel, so that a pixel store shorter than the picture shows up.
        TColor all = 0;
        for (int y = 0; y < dib.Height(); ++y)
            for (int x = 0; x < dib.Width(); ++x)
                all ^= dib.Pixel(x, y);
        volatile TColor read = all;
        (void)read;
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
