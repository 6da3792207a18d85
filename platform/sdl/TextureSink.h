#pragma once
// The CPU presenter's sink where SDL only stands a window surface in (on
// Wayland a texture at the window's logical size, stretched into the buffer
// at an integer desktop scale, so its pixels are not the screen's): the
// picture is written into a surface of ours at the renderer's output size
// (the output's real pixels, whatever the desktop's scale), whose written
// rectangles go up into a streaming texture of that size, drawn 1:1 and
// presented with vsync asked for (MayWait where it was taken, else Free).
// The output size is read at every show, so a scale or resolution change is
// followed at once.
//
// Made by the CPU presenter, from the sink list, on Wayland (where our own
// buffers cannot be had) and KMSDRM. It needs a GL renderer of the kind the
// window was made for (another would make the window again): where none can
// be had it is not made there, and the window surface is tried next.

#include "platform/sdl/Sink.h"

namespace platform::sdl {

class TextureSink : public Sink {
public:
    ~TextureSink() override { Release(nullptr); }
    present::PresenterKind Kind() const override { return present::PresenterKind::Texture; }
    Made Make(SDL_Window* window) override;
    void Release(SDL_Window* window) override;
    Taken Take() override;
    ShowResult HandOver(const std::vector<SDL_Rect>& written,
                        const std::function<void(const Frame&)>& beforePresent) override;
    RefreshTie Tie() const override { return vsync_ ? RefreshTie::MayWait : RefreshTie::Free; }

private:
    bool MakeRenderer(SDL_Window* window);
    // Frees the surface of ours and destroys its texture.
    void DropPixels();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Surface* pixels_ = nullptr; // ours, at the texture's size
    Uint32 textureFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    bool vsync_ = false;
};

} // namespace platform::sdl
