#include "platform/sdl/CpuPresenter.h"

#include "platform/sdl/GpuPresenter.h"

namespace platform::sdl {

bool CpuPresenter::Make(SDL_Window* window, int width, int height)
{
    Release(window);
    if (!window || width <= 0 || height <= 0)
        return false;
    window_ = window;
    screenWidth_ = width;
    screenHeight_ = height;
    writer_ = SurfaceWriter();
    target_ =
        wanted_ == CpuTarget::Texture && MakeRenderer(window) ? CpuTarget::Texture : CpuTarget::WindowSurface;
    if (!SurfaceToWrite()) {
        Release(window);
        return false;
    }
    return true;
}

// A GL renderer of the kind the window was made for (another would make the
// window again), with vsync asked for.
bool CpuPresenter::MakeRenderer(SDL_Window* window)
{
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0 || SDL_GetRenderer(window))
        return false;
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    const std::string_view driver = profile == SDL_GL_CONTEXT_PROFILE_ES ? "opengles2" : "opengl";
    const int index = RenderDriverIndex(driver);
    if (index < 0)
        return false;
    renderer_ = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) {
        Release(window);
        window_ = window;
        return false;
    }
    // The surface of ours is XRGB8888; a texture that holds those bytes as they are.
    for (Uint32 i = 0; i < info.num_texture_formats && textureFormat_ == SDL_PIXELFORMAT_UNKNOWN; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888 ||
            info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888)
            textureFormat_ = info.texture_formats[i];
    if (textureFormat_ == SDL_PIXELFORMAT_UNKNOWN) {
        Release(window);
        window_ = window;
        return false;
    }
    vsync_ = KeepVsyncIfTaken(renderer_, driver);
    return true;
}

void CpuPresenter::Release(SDL_Window* window)
{
    // The window surface belongs to the window: nothing of ours to free there.
    const bool alive = renderer_ && window && window == window_ && SDL_GetRenderer(window) == renderer_;
    if (alive) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    if (pixels_)
        SDL_FreeSurface(pixels_);
    pixels_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    textureFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    vsync_ = false;
    window_ = nullptr;
    writer_ = SurfaceWriter();
    outputWidth_ = outputHeight_ = 0;
    dest_ = {0, 0, 0, 0};
}

// What is written into as it is now: SDL makes the window's surface anew
// after a size change; the texture target follows the output's size.
SDL_Surface* CpuPresenter::SurfaceToWrite()
{
    if (!window_)
        return nullptr;
    SDL_Surface* surface = nullptr;
    if (target_ == CpuTarget::WindowSurface) {
        surface = SDL_GetWindowSurface(window_);
    } else {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
            return nullptr;
        if (!pixels_ || pixels_->w != w || pixels_->h != h) {
            if (texture_)
                SDL_DestroyTexture(texture_);
            if (pixels_)
                SDL_FreeSurface(pixels_);
            pixels_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
            texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!pixels_ || !texture_ || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0) {
                if (texture_)
                    SDL_DestroyTexture(texture_);
                if (pixels_)
                    SDL_FreeSurface(pixels_);
                texture_ = nullptr;
                pixels_ = nullptr;
                return nullptr;
            }
        }
        surface = pixels_;
    }
    if (!surface || surface->w <= 0 || surface->h <= 0)
        return nullptr;
    return surface;
}

// Where the logical screen lands on a surface of that size. A new place
// repaints everything: the writer sees the surface's size and dest change.
void CpuPresenter::PlacePicture(const SDL_Surface* surface)
{
    if (surface->w == outputWidth_ && surface->h == outputHeight_)
        return;
    outputWidth_ = surface->w;
    outputHeight_ = surface->h;
    dest_ = FitCentred(screenWidth_, screenHeight_, outputWidth_, outputHeight_);
}

// The texture target: what was written goes up, and the whole texture out.
bool CpuPresenter::Send()
{
    for (const SDL_Rect& r : writer_.Written()) {
        const auto* from = static_cast<const Uint8*>(pixels_->pixels) +
                           static_cast<std::ptrdiff_t>(r.y) * pixels_->pitch +
                           static_cast<std::ptrdiff_t>(r.x) * 4;
        if (SDL_UpdateTexture(texture_, &r, from, pixels_->pitch) != 0) {
            writer_.Invalidate();
            return false;
        }
    }
    // The back buffer holds nothing defined after a swap: the texture covers all of it.
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0) {
        writer_.Invalidate();
        return false;
    }
    if (BeforePresent)
        BeforePresent({renderer_, nullptr, &writer_.Written(), outputWidth_, outputHeight_});
    SDL_RenderPresent(renderer_);
    return true;
}

ShowResult CpuPresenter::Show(const std::uint16_t* pixels, int pitch, const std::vector<PixelRect>& changed)
{
    SDL_Surface* surface = SurfaceToWrite();
    if (!surface)
        return target_ == CpuTarget::Texture ? ShowResult::Broken : ShowResult::NotShown;
    PlacePicture(surface);
    const PixelRect dest{dest_.x, dest_.y, dest_.w, dest_.h};
    if (!writer_.Write(surface, dest, {pixels, pitch, screenWidth_, screenHeight_}, changed))
        return ShowResult::NotShown;
    if (target_ == CpuTarget::Texture)
        return Send() ? ShowResult::Shown : ShowResult::NotShown;
    if (BeforePresent)
        BeforePresent({nullptr, surface, &writer_.Written(), surface->w, surface->h});
    return writer_.Send(window_) ? ShowResult::Shown : ShowResult::NotShown;
}

} // namespace platform::sdl
