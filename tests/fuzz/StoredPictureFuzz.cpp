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
        // Touch the corners so that a short pixel store shows up.
        volatile TColor sink = dib.Pixel(0, 0) ^ dib.Pixel(dib.Width() - 1, dib.Height() - 1);
        (void)sink;
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
