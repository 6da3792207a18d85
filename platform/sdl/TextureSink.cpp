/*
 * Shows pictures drawn on the CPU through a GL renderer on the window: Take keeps a surface of
 * ours and a streaming texture at the renderer's output size, and HandOver uploads the written
 * rectangles, draws the whole texture and presents. HandOver reads the surface, so a Take that
 * gave one must come before it.
 */
#include "platform/sdl/TextureSink.h"

#include <cstddef>
#include <string_view>

#include "platform/sdl/RenderDrivers.h"

namespace platform::sdl {

Sink::Made TextureSink::Make(SDL_Window* window)
{
    // Clears what an earlier Make left; the Release after a failure below then destroys the
    // renderer just made, since window_ is set by then.
    Release(window);
    window_ = window;
    if (!MakeRenderer(window)) {
        Release(window);
        return Made::NotHere;
    }
    if (!Take().Surface) {
        Release(window);
        return Made::Failed;
    }
    return Made::Yes;
}

// A GL renderer of the kind the window was made for, with vsync asked for.
bool TextureSink::MakeRenderer(SDL_Window* window)
{
    // A window without SDL_WINDOW_OPENGL, or one that already has a renderer, gets none here.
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
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0)
        return false;
    // The surface of ours is XRGB8888; a texture that holds those bytes as they are.
    for (Uint32 i = 0; i < info.num_texture_formats && textureFormat_ == SDL_PIXELFORMAT_UNKNOWN; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888 ||
            info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888)
            textureFormat_ = info.texture_formats[i];
    // With neither format offered, the renderer is left for Make's Release to destroy.
    if (textureFormat_ == SDL_PIXELFORMAT_UNKNOWN)
        return false;
    vsync_ = KeepVsyncIfTaken(renderer_, driver);
    return true;
}

void TextureSink::Release(SDL_Window* window)
{
    // The destructor passes nullptr, so then the texture and renderer are only forgotten; the
    // surface is ours and is freed in every case.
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
}

// While the renderer lives.
void TextureSink::DropPixels()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (pixels_)
        SDL_FreeSurface(pixels_);
    texture_ = nullptr;
    pixels_ = nullptr;
}

// The surface of ours and the texture follow the output's size.
Taken TextureSink::Take()
{
    Taken taken{nullptr, 0, 1, ShowResult::Broken};
    int w = 0, h = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
        return taken;
    // Both are made anew when the size changes: with a 1920x1080 surface and an output now
    // 2560x1440, the pair is dropped and a 2560x1440 pair is made.
    if (!pixels_ || pixels_->w != w || pixels_->h != h) {
        DropPixels();
        pixels_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, w, h);
        // With blending off, the unused top byte of each XRGB pixel is never read as alpha when an
        // ARGB8888 texture is drawn.
        if (!pixels_ || !texture_ || SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE) != 0) {
            DropPixels();
            return taken;
        }
    }
    taken.Surface = pixels_;
    return taken;
}

// What was written goes up, and the whole texture out.
ShowResult TextureSink::HandOver(const std::vector<SDL_Rect>& written,
                                 const std::function<void(const Frame&)>& beforePresent)
{
    for (const SDL_Rect& r : written) {
        // Each pixel is 4 bytes: a rectangle at x 10, y 20 with a pitch of 5120 starts 20*5120+40
        // = 102440 bytes in, and the surface's pitch is the row stride.
        const auto* from = static_cast<const Uint8*>(pixels_->pixels) +
                           static_cast<std::ptrdiff_t>(r.y) * pixels_->pitch +
                           static_cast<std::ptrdiff_t>(r.x) * 4;
        if (SDL_UpdateTexture(texture_, &r, from, pixels_->pitch) != 0)
            return ShowResult::NotShown;
    }
    // The back buffer holds nothing defined after a swap: the texture covers all of it.
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        return ShowResult::NotShown;
    // The callback gets the renderer with the texture already drawn, so whatever it draws lands on
    // top of the picture.
    if (beforePresent)
        beforePresent({renderer_, nullptr, &written, pixels_->w, pixels_->h});
    SDL_RenderPresent(renderer_);
    return ShowResult::Shown;
}

} // namespace platform::sdl
