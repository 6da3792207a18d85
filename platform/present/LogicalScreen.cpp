/*
 * Places the logical screen on an output, copies partial pictures onto the kept screen, and swaps
 * red and blue in 32-bit pixels. In LogicalScreen, current_ ties Make, Clear and Over together. A
 * whole-screen picture is passed through and clears the flag, so the next partial picture blackens
 * the kept screen before being laid over it.
 */
#include "platform/present/LogicalScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace platform::present {

PixelRect FitCentred(int screenWidth, int screenHeight, int outputWidth, int outputHeight)
{
    const long long sw = screenWidth, sh = screenHeight, ow = outputWidth, oh = outputHeight;
    // Fits the width first, then the height if too tall; integer division rounds down. For
    // example, 320x200 on 1280x1080 gives dh = 800, so the result is (0, 140, 1280, 800).
    long long dw = ow, dh = ow * sh / sw;
    if (dh > oh) {
        dh = oh;
        dw = oh * sw / sh;
    }
    dw = std::max<long long>(dw, 1);
    dh = std::max<long long>(dh, 1);
    return {static_cast<int>((ow - dw) / 2), static_cast<int>((oh - dh) / 2), static_cast<int>(dw),
            static_cast<int>(dh)};
}

void LayOver(std::uint16_t* screen, int screenWidth, int screenHeight, const std::uint16_t* pixels, int pitch,
             int width, int height, int x, int y)
{
    // Clipping to the screen, so pictures partly or wholly off it copy only the overlap.
    const PixelRect on = ClipTo({x, y, width, height}, screenWidth, screenHeight);
    if (on.Empty())
        return;
    // Skips the picture's rows and columns that were clipped off above and to the left.
    const std::uint16_t* from =
        pixels + static_cast<std::size_t>(on.Y - y) * pitch + static_cast<std::size_t>(on.X - x);
    for (int row = on.Y; row < on.Bottom(); ++row)
        std::memcpy(&screen[static_cast<std::size_t>(row) * screenWidth + on.X],
                    from + static_cast<std::size_t>(row - on.Y) * pitch,
                    static_cast<std::size_t>(on.Width) * 2);
}

void SwapRedAndBlue(std::uint32_t* first, int pitch, const PixelRect& r)
{
    for (int y = r.Y; y < r.Bottom(); ++y) {
        std::uint32_t* line = first + static_cast<std::ptrdiff_t>(y) * pitch + r.X;
        for (int x = 0; x < r.Width; ++x) {
            const std::uint32_t p = line[x];
            // Keeps the X and G bytes and exchanges bits 16-23 with bits 0-7, so 0x00112233
            // becomes 0x00332211.
            line[x] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
        }
    }
}

void LogicalScreen::Make(int width, int height)
{
    width_ = width;
    height_ = height;
    // make_unique value-initialises the array, so every pixel starts as zero, which is black.
    pixels_ = std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(width) * height);
    current_ = true;
}

void LogicalScreen::Drop()
{
    pixels_.reset();
    width_ = height_ = 0;
}

void LogicalScreen::Black()
{
    if (pixels_)
        std::memset(pixels_.get(), 0, static_cast<std::size_t>(width_) * height_ * sizeof(std::uint16_t));
}

void LogicalScreen::Clear()
{
    Black();
    current_ = true;
}

std::string LogicalScreen::Refusal(ScreenState state, const std::uint16_t* pixels, int width,
                                   int height) const
{
    // Lost is checked first, so a lost screen reports so even while its parts are still held.
    if (state == ScreenState::Lost)
        return "the screen is lost";
    if (state == ScreenState::Missing || !pixels_)
        return "there is no screen";
    if (!pixels || width <= 0 || height <= 0)
        return "there is no picture";
    return {};
}

LogicalScreen::Shown LogicalScreen::Over(const std::uint16_t* pixels, int pitch, int width, int height, int x,
                                         int y)
{
    // The whole screen is passed through at the caller's pitch; the kept screen then no longer
    // matches what is shown.
    if (x == 0 && y == 0 && width == width_ && height == height_) {
        current_ = false;
        return {pixels, pitch};
    }
    // After a whole picture the kept pixels are outdated, so they are blackened before the part is
    // laid over them.
    if (!current_)
        Black();
    current_ = true;
    LayOver(pixels_.get(), width_, height_, pixels, pitch, width, height, x, y);
    return {pixels_.get(), width_};
}

} // namespace platform::present
