#include "render/DirectDrawSurface.h"

#include <algorithm>

TDirectDrawSurface::TDirectDrawSurface(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<std::size_t>(width_) * height_, 0)
{
}

void TDirectDrawSurface::Fill(std::uint16_t value)
{
    std::fill(pixels_.begin(), pixels_.end(), value);
}
