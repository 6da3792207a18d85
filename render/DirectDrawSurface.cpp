/*
 * Holds the RGB565 pixels of a surface as one row-major block whose pitch equals its width. It
 * fills the block quickly and makes surfaces without throwing on a memory failure.
 */
#include "render/DirectDrawSurface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// Sides below 1 become 1; the array form of make_unique value-initialises, so every pixel starts
// at 0.
TDirectDrawSurface::TDirectDrawSurface(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(width_) * height_))
{
}

void TDirectDrawSurface::Fill(std::uint16_t value)
{
    // Once per tick on the whole back buffer: as fast as a plain memory fill.
    if ((value & 0xFF) == (value >> 8)) {
        std::memset(pixels_.get(), value & 0xFF,
                    static_cast<std::size_t>(width_) * height_ * sizeof(std::uint16_t));
        return;
    }
    // Otherwise the first row is filled pixel by pixel, and each later row is copied from it.
    std::fill_n(pixels_.get(), width_, value);
    for (int y = 1; y < height_; ++y)
        std::memcpy(Row(y), Row(0), static_cast<std::size_t>(width_) * sizeof(std::uint16_t));
}

std::unique_ptr<TDirectDrawSurface> TryMakeSurface(int width, int height)
{
    // Only bad_alloc and length_error become nullptr; any other exception passes through.
    try {
        return std::make_unique<TDirectDrawSurface>(width, height);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return nullptr;
}

std::string NoMemoryFor(int width, int height)
{
    return "no memory for a " + std::to_string(width) + "x" + std::to_string(height) + " surface";
}
