#include "platform/sdl/GpuPresenter.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/present/GpuTarget.h"

namespace platform::sdl {

using present::ClipTo;
using present::GpuTargetPixelBudget;
using present::IntermediateScale;
using present::PixelRect;
using present::TexelOrder;
using present::WidenRgb565RepeatingBits;

namespace {

// The 32-bit formats opengl and opengles2 hold as they are, best first.
struct NativeFormat {
    Uint32 Format;
    TexelOrder Order;
};
constexpr NativeFormat NativeFormats[] = {
    {SDL_PIXELFORMAT_RGB888, TexelOrder::Xrgb},
    {SDL_PIXELFORMAT_ARGB8888, TexelOrder::Xrgb},
    {SDL_PIXELFORMAT_BGR888, TexelOrder::Xbgr},
    {SDL_PIXELFORMAT_ABGR8888, TexelOrder::Xbgr},
};

std::optional<NativeFormat> PickFormat(const SDL_RendererInfo& info)
{
    for (const NativeFormat& wanted : NativeFormats)
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == wanted.Format)
                return wanted;
    return std::nullopt;
}

} // namespace

GpuPresenter::GpuPresenter(std::string driver, std::function<bool(GpuStep)> refuse)
    : driver_(std::move(driver)), refuse_(std::move(refuse))
{
}

bool GpuPresenter::Make(SDL_Window* window, int width, int height)
{
    Release(window);
    if (MakeSteps(window, width, height))
        return true;
    Release(window);
    return false;
}

// Make's steps in their order; the first that fails ends them, and Make
// releases what was made.
bool GpuPresenter::MakeSteps(SDL_Window* window, int width, int height)
{
    if (!window || width <= 0 || height <= 0)
        return false;
    window_ = window;
    screenWidth_ = width;
    screenHeight_ = height;
    const int index = RenderDriverIndex(driver_);
    if (index < 0 || Refused(GpuStep::Renderer))
        return false;
    // A window has one renderer at most; one that is still there is not ours
    // to take away.
    if (SDL_GetRenderer(window))
        return false;
    renderer_ = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 ||
        (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0)
        return false;
    const std::optional<NativeFormat> format = PickFormat(info);
    if (!format || Refused(GpuStep::Texture))
        return false;
    format_ = format->Format;
    texelOrder_ = format->Order;
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_ || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0)
        return false;
    outputWidth_ = outputHeight_ = 0;
    if (!PlacePicture())
        return false;
    vsync_ = KeepVsyncIfTaken(renderer_, driver_);
    return true;
}

void GpuPresenter::Release(SDL_Window* window)
{
    const bool alive = renderer_ && window && window == window_ && SDL_GetRenderer(window) == renderer_;
    if (alive) {
        if (target_)
            SDL_DestroyTexture(target_);
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    target_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    outputWidth_ = outputHeight_ = 0;
    targetScale_ = 1;
}

// Places the picture: when the output size has changed, the rectangle
// between the bars and the way there (straight at a whole scale, else
// through a target). Called by Make and before every Show.
bool GpuPresenter::PlacePicture()
{
    int ow = 0, oh = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0)
        return false;
    if (ow == outputWidth_ && oh == outputHeight_)
        return true;
    outputWidth_ = ow;
    outputHeight_ = oh;
    dest_ = FitCentred(screenWidth_, screenHeight_, ow, oh);
    if (target_) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    const bool whole = dest_.w % screenWidth_ == 0 && dest_.h % screenHeight_ == 0 &&
                       dest_.w / screenWidth_ == dest_.h / screenHeight_;
    targetScale_ = whole ? 1
                         : IntermediateScale(screenWidth_, screenHeight_, dest_.w, dest_.h, maxTextureWidth_,
                                             maxTextureHeight_, GpuTargetPixelBudget);
    // Straight copies: nearest at a whole scale; linear when shrinking or
    // when no larger target may be made.
    SDL_SetTextureScaleMode(texture_, whole || targetScale_ > 1 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (targetScale_ > 1) {
        if (Refused(GpuStep::RenderTarget))
            return false;
        target_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, screenWidth_ * targetScale_,
                                    screenHeight_ * targetScale_);
        if (!target_ || SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear) != 0 ||
            SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE) != 0)
            return false;
    }
    return true;
}

// Widens one rectangle of the picture into the texture: a locked rectangle
// of a streaming texture is all that goes up when it is unlocked.
bool GpuPresenter::Upload(const std::uint16_t* pixels, int pitch, const PixelRect& rect)
{
    const PixelRect r = ClipTo(rect, screenWidth_, screenHeight_);
    if (r.Empty())
        return true;
    const SDL_Rect area{r.X, r.Y, r.Width, r.Height};
    void* locked = nullptr;
    int lockedPitch = 0;
    if (SDL_LockTexture(texture_, &area, &locked, &lockedPitch) != 0)
        return false;
    WidenRgb565RepeatingBits(pixels + static_cast<std::ptrdiff_t>(r.Y) * pitch + r.X, pitch, r.Width,
                             r.Height, static_cast<std::uint32_t*>(locked), lockedPitch / 4, texelOrder_);
    SDL_UnlockTexture(texture_);
    uploaded_.push_back(area);
    return true;
}

ShowResult GpuPresenter::Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed,
                              present::Repaint& repaint)
{
    if (!renderer_)
        return ShowResult::Broken;
    if (!PlacePicture())
        return ShowResult::Broken;
    uploaded_.clear();
    bool ok = true;
    if (repaint.Whole())
        ok = Upload(pixels, pitch, {0, 0, screenWidth_, screenHeight_});
    else
        for (const PixelRect& r : changed)
            ok = ok && Upload(pixels, pitch, r);
    // The display makes the show after one that failed whole.
    if (!ok)
        return ShowResult::NotShown;

    SDL_Texture* last = texture_;
    if (target_) {
        if (SDL_SetRenderTarget(renderer_, target_) != 0 ||
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) {
            SDL_SetRenderTarget(renderer_, nullptr);
            return ShowResult::NotShown;
        }
        SDL_SetRenderTarget(renderer_, nullptr);
        last = target_;
    }
    // A GL back buffer holds nothing defined after a swap: clear it all.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, last, nullptr, &dest_) != 0)
        return ShowResult::NotShown;
    if (BeforePresent)
        BeforePresent({renderer_, nullptr, &uploaded_, screenWidth_, screenHeight_});
    SDL_RenderPresent(renderer_);
    return ShowResult::Shown;
}

} // namespace platform::sdl
