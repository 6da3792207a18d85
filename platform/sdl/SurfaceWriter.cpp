/*
 * Writes an RGB565 picture into an SDL surface, scaled into the rectangle dest. Write checks its
 * inputs, makes a new scaler when the picture or dest size differs from the last one, and blacks
 * out the whole surface for a whole extent. It then locks the surface if SDL requires it and hands
 * either all of dest or each changed rectangle's reach to WriteRect, collecting surface rectangles
 * in written_. WriteRect chooses a write path from the surface's format and alignment.
 */
#include "platform/sdl/SurfaceWriter.h"

#include <cstddef>
#include <cstdint>

#include "platform/Verify.h"
#include "platform/present/LogicalScreen.h"

namespace platform::sdl {

using present::ClipTo;
using present::PixelRect;
using present::SharpScaler;

namespace {

// How a surface's pixels are written: straight in 32 bits (red and blue
// swapped afterwards for the BGR orders) or
// 16 bits, or through SDL_ConvertPixels.
enum class PixelWrite { Xrgb8888, Xbgr8888, Rgb565, ThroughSdl };

// The direct paths write rows through uint32_t or uint16_t pointers, so both the pitch and the
// pixel address must be multiples of the pixel size; any other case goes through SDL.
PixelWrite PixelWriteFor(const SDL_Surface* surface)
{
    const auto address = reinterpret_cast<std::uintptr_t>(surface->pixels);
    const Uint32 format = surface->format->format;
    const bool wordAligned = surface->pitch % 4 == 0 && address % 4 == 0;
    if ((format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) && wordAligned)
        return PixelWrite::Xrgb8888;
    if ((format == SDL_PIXELFORMAT_XBGR8888 || format == SDL_PIXELFORMAT_ABGR8888) && wordAligned)
        return PixelWrite::Xbgr8888;
    if (format == SDL_PIXELFORMAT_RGB565 && surface->pitch % 2 == 0 && address % 2 == 0)
        return PixelWrite::Rgb565;
    return PixelWrite::ThroughSdl;
}

} // namespace

bool SurfaceWriter::Write(SDL_Surface* surface, const PixelRect& dest, const Picture& picture,
                          const std::vector<PixelRect>& changed, present::Extent extent)
{
    // Cleared first, so every early false leaves nothing to hand over.
    written_.clear();
    // An empty destination (a window with no room) is no fault: nothing to write.
    if (!VERIFY(surface && surface->format) ||
        !VERIFY(picture.Pixels && picture.Width > 0 && picture.Height > 0 &&
                picture.Pitch >= picture.Width) ||
        dest.Empty() ||
        !VERIFY(dest.X >= 0 && dest.Y >= 0 && dest.Right() <= surface->w && dest.Bottom() <= surface->h))
        return false;
    // The scaler depends only on these four sizes. converted_ holds a buffer of the old dest size,
    // so it is emptied as well.
    if (!scaler_ || scaler_->Width() != picture.Width || scaler_->Height() != picture.Height ||
        scaler_->OutWidth() != dest.Width || scaler_->OutHeight() != dest.Height) {
        scaler_ = std::make_unique<SharpScaler>(picture.Width, picture.Height, dest.Width, dest.Height);
        converted_.clear();
    }

    const bool whole = extent == present::Extent::Whole;
    bool ok = true;
    // The fill covers the bars as well as dest, and it is done before the surface is locked.
    if (whole)
        ok = SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) == 0;
    if (ok && SDL_MUSTLOCK(surface))
        ok = SDL_LockSurface(surface) == 0;
    if (!ok)
        return false;
    if (whole) {
        ok = WriteRect(surface, dest, picture, {0, 0, dest.Width, dest.Height});
        // A whole write hands over the entire surface, so the bars are included.
        written_.push_back({0, 0, surface->w, surface->h});
    } else {
        for (const PixelRect& r : changed) {
            // out is in dest's coordinates: it is offset by dest.X and dest.Y below to give
            // surface coordinates.
            const PixelRect out = scaler_->Cover(r);
            if (out.Empty())
                continue;
            // WriteRect is evaluated before ok, so the remaining rectangles are still written
            // after one fails.
            ok = WriteRect(surface, dest, picture, out) && ok;
            written_.push_back({dest.X + out.X, dest.Y + out.Y, out.Width, out.Height});
        }
    }
    // The surface is unlocked on failure too.
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    // After a failure, written_ is left empty, so the sink hands over nothing.
    if (!ok)
        written_.clear();
    return ok;
}

// One rectangle of the output (in the layout's pixels) into the surface.
bool SurfaceWriter::WriteRect(SDL_Surface* surface, const PixelRect& dest, const Picture& picture,
                              const PixelRect& out)
{
    // origin is dest's top-left corner in bytes; the pitches passed with it are in pixels.
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(dest.Y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(dest.X) * surface->format->BytesPerPixel;
    switch (PixelWriteFor(surface)) {
    case PixelWrite::Xrgb8888:
        scaler_->ScaleRect(picture.Pixels, picture.Pitch, out, reinterpret_cast<std::uint32_t*>(origin),
                           surface->pitch / 4);
        return true;
    case PixelWrite::Xbgr8888: {
        auto* first = reinterpret_cast<std::uint32_t*>(origin);
        const int pitch = surface->pitch / 4;
        scaler_->ScaleRect(picture.Pixels, picture.Pitch, out, first, pitch);
        // The swap covers only out, clipped to dest's size.
        present::SwapRedAndBlue(first, pitch, ClipTo(out, dest.Width, dest.Height));
        return true;
    }
    case PixelWrite::Rgb565:
        scaler_->ScaleRect(picture.Pixels, picture.Pitch, out, reinterpret_cast<std::uint16_t*>(origin),
                           surface->pitch / 2);
        return true;
    case PixelWrite::ThroughSdl: break;
    }
    // Scaled in RGB565 into a buffer of the layout's size, then converted.
    converted_.resize(static_cast<std::size_t>(dest.Width) * dest.Height);
    scaler_->ScaleRect(picture.Pixels, picture.Pitch, out, converted_.data(), dest.Width);
    // converted_ has dest's full size with a pitch of dest.Width, so out sits at the same offset
    // in it. For example, with dest 640 wide and out at (10, 20), from is index 20 * 640 + 10 =
    // 12810.
    const std::uint16_t* from = &converted_[static_cast<std::size_t>(out.Y) * dest.Width + out.X];
    std::uint8_t* to = origin + static_cast<std::ptrdiff_t>(out.Y) * surface->pitch +
                       static_cast<std::ptrdiff_t>(out.X) * surface->format->BytesPerPixel;
    return SDL_ConvertPixels(out.Width, out.Height, SDL_PIXELFORMAT_RGB565, from, dest.Width * 2,
                             surface->format->format, to, surface->pitch) == 0;
}

} // namespace platform::sdl
