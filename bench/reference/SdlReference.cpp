/*
 * Holds SDL yardsticks to compare the program's own drawing against. SdlSoftwareFrame draws a
 * background, a rotated tank and two texts with SDL's software renderer into an off-screen 800x600
 * RGB565 surface. SdlBarePresent streams a given picture through a software renderer into a
 * window. SdlShowWay shows an 800x600 picture over display 0's bounds, either the usual SDL way
 * (accelerated renderer, logical size) or through SdlDisplay with a chosen presenter class. Each
 * keeps its SDL objects in a private State behind a unique_ptr, and a constructor that fails part
 * way leaves Ok() false, after which its drawing call does nothing.
 */
#include "bench/reference/SdlReference.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <memory>

#include "assets/Assets.h"
#include "platform/sdl/SdlDisplay.h"

namespace platform::sdl {

namespace {
constexpr int Width = 800;
constexpr int Height = 600;

// SDL's objects, each freed by its own function when it goes.
template <auto Free>
struct Freer {
    template <class T>
    void operator()(T* p) const
    {
        // unique_ptr calls its deleter only for a non-null pointer, so Free never receives null.
        Free(p);
    }
};
using Surface = std::unique_ptr<SDL_Surface, Freer<SDL_FreeSurface>>;
using Renderer = std::unique_ptr<SDL_Renderer, Freer<SDL_DestroyRenderer>>;
using Texture = std::unique_ptr<SDL_Texture, Freer<SDL_DestroyTexture>>;
using Window = std::unique_ptr<SDL_Window, Freer<SDL_DestroyWindow>>;
using Font = std::unique_ptr<TTF_Font, Freer<TTF_CloseFont>>;

// SDL2_ttf started, and stopped again when this goes.
struct TtfSession {
    // TTF_Init returns 0 on success; recording it makes TTF_Quit pair only with a start that
    // worked.
    bool Started = TTF_Init() == 0;
    ~TtfSession()
    {
        if (Started)
            TTF_Quit();
    }
};

Surface SurfaceOf(const std::uint16_t* pixels, int width, int height)
{
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565));
    if (!surface)
        return nullptr;
    // Copied row by row because the surface's pitch may be wider than the source's tightly packed
    // rows of width two-byte pixels; on a failed creation the caller gets null.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                    pixels + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 2);
    return surface;
}
} // namespace

struct SdlSoftwareFrame::State {
    // Declared in the order they are made, so that they go in the reverse.
    TtfSession ttf;
    Font font;
    // Declared before renderer, so the software renderer is destroyed before the surface it draws
    // into.
    Surface target;
    Renderer renderer;
    Texture back;
    Texture tank;
    Texture texts[2];
    SDL_Rect textRects[2]{};
    SDL_Rect tankRect{};
    double degrees = 0;
    bool ok = false;
};

// The same strings serve both the made-once and the per-frame textures, so both Texts modes draw
// the same pixels.
static const char* const kTexts[2] = {"41", "fps:60"};

SdlSoftwareFrame::SdlSoftwareFrame(const std::uint16_t* back, const std::uint16_t* tank, int tankWidth,
                                   int tankHeight, std::uint16_t key, int heading)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    // Each early return below leaves ok false, which turns Frame into a no-op.
    if (!s.ttf.Started)
        return;
    s.target.reset(SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 16, SDL_PIXELFORMAT_RGB565));
    if (s.target)
        s.renderer.reset(SDL_CreateSoftwareRenderer(s.target.get()));
    if (!s.renderer)
        return;
    const Surface backSurface = SurfaceOf(back, Width, Height);
    const Surface tankSurface = SurfaceOf(tank, tankWidth, tankHeight);
    if (backSurface && tankSurface) {
        // Tank pixels equal to key become transparent when the tank is copied over the background.
        SDL_SetColorKey(tankSurface.get(), SDL_TRUE, key);
        s.back.reset(SDL_CreateTextureFromSurface(s.renderer.get(), backSurface.get()));
        s.tank.reset(SDL_CreateTextureFromSurface(s.renderer.get(), tankSurface.get()));
    }
    const auto data = assets::Font();
    // The 1 makes SDL_ttf close the RWops together with the font; 13 is the point size.
    s.font.reset(TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1, 13));
    if (!s.back || !s.tank || !s.font)
        return;
    // Centred on the 800x600 target: a 32x32 tank gives {384, 284, 32, 32}.
    s.tankRect = {400 - tankWidth / 2, 300 - tankHeight / 2, tankWidth, tankHeight};
    // heading counts 256ths of a turn, so 64 becomes 90 degrees.
    s.degrees = heading * 360.0 / 256.0;
    // The texts are made once, as a careful SDL program would.
    const SDL_Point at[2] = {{250, 570}, {50, 570}};
    for (int i = 0; i < 2; ++i) {
        const Surface t(TTF_RenderUTF8_Solid(s.font.get(), kTexts[i], SDL_Color{255, 255, 255, 255}));
        if (!t)
            return;
        s.texts[i].reset(SDL_CreateTextureFromSurface(s.renderer.get(), t.get()));
        // The rectangle takes the rendered text's own size, so the text is copied unscaled.
        s.textRects[i] = {at[i].x, at[i].y, t->w, t->h};
        if (!s.texts[i])
            return;
    }
    s.ok = true;
}

SdlSoftwareFrame::~SdlSoftwareFrame() = default;

bool SdlSoftwareFrame::Ok() const { return state_->ok; }

void SdlSoftwareFrame::Frame(Texts texts)
{
    State& s = *state_;
    if (!s.ok)
        return;
    if (texts == Texts::RenderedEachFrame) {
        // As many SDL programs do: the texts rendered and made into textures anew.
        for (int i = 0; i < 2; ++i) {
            const Surface t(TTF_RenderUTF8_Solid(s.font.get(), kTexts[i], SDL_Color{255, 255, 255, 255}));
            // The old texture is freed before the new one is made, so at most one per text exists
            // at a time.
            s.texts[i].reset();
            s.texts[i].reset(SDL_CreateTextureFromSurface(s.renderer.get(), t.get()));
        }
    }
    SDL_Renderer* r = s.renderer.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, s.back.get(), nullptr, nullptr);
    SDL_RenderCopyEx(r, s.tank.get(), nullptr, &s.tankRect, s.degrees, nullptr, SDL_FLIP_NONE);
    for (int i = 0; i < 2; ++i)
        SDL_RenderCopy(r, s.texts[i].get(), nullptr, &s.textRects[i]);
    // Forces SDL's batched commands to be drawn into the target now, so the frame's whole cost
    // falls inside this call.
    SDL_RenderFlush(r);
}

struct SdlBarePresent::State {
    Window window;
    Renderer renderer;
    Texture texture;
    int width = 0;
};

SdlBarePresent::SdlBarePresent(int width, int height) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.width = width;
    s.window.reset(SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_SHOWN));
    if (s.window)
        s.renderer.reset(SDL_CreateRenderer(s.window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (s.renderer)
        s.texture.reset(SDL_CreateTexture(s.renderer.get(), SDL_PIXELFORMAT_RGB565,
                                          SDL_TEXTUREACCESS_STREAMING, width, height));
}

SdlBarePresent::~SdlBarePresent() = default;

bool SdlBarePresent::Ok() const { return state_->texture != nullptr; }

void SdlBarePresent::Show(const std::uint16_t* pixels)
{
    State& s = *state_;
    if (!s.texture)
        return;
    // The pitch is width * 2 bytes because RGB565 has two bytes a pixel and the caller's rows are
    // packed.
    SDL_UpdateTexture(s.texture.get(), nullptr, pixels, s.width * 2);
    SDL_RenderCopy(s.renderer.get(), s.texture.get(), nullptr, nullptr);
    SDL_RenderPresent(s.renderer.get());
}

struct SdlShowWay::State {
    // The display and the usual way's texture go before the window.
    Window window;
    Renderer renderer;
    Texture texture;
    std::unique_ptr<SdlDisplay> display;
    bool ok = false;
};

SdlShowWay::SdlShowWay(ShowWay way) : state_(std::make_unique<State>())
{
    State& s = *state_;
    // Starts at 800x600 at the origin, used as is when display 0's bounds cannot be read.
    SDL_Rect bounds{0, 0, Width, Height};
    SDL_GetDisplayBounds(0, &bounds);
    // Only the CPU presenter's window goes without an OpenGL context flag.
    const Uint32 gl = way == ShowWay::CpuPresenter ? 0 : SDL_WINDOW_OPENGL;
    s.window.reset(SDL_CreateWindow("show", bounds.x, bounds.y, bounds.w, bounds.h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | gl));
    if (!s.window)
        return;
    if (way == ShowWay::UsualSdl) {
        SDL_SetWindowFullscreen(s.window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
        s.renderer.reset(SDL_CreateRenderer(s.window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (s.renderer)
            s.texture.reset(SDL_CreateTexture(s.renderer.get(), SDL_PIXELFORMAT_RGB565,
                                              SDL_TEXTUREACCESS_STREAMING, Width, Height));
        // The logical size makes the renderer scale the 800x600 texture to the full-screen window.
        s.ok = s.texture && SDL_RenderSetLogicalSize(s.renderer.get(), Width, Height) == 0;
        return;
    }
    const present::PresenterClass kind =
        way == ShowWay::CpuPresenter ? present::PresenterClass::Cpu : present::PresenterClass::Gpu;
    // The lambda hands out the raw window while State keeps owning it; the GPU choice names the
    // "opengl" driver.
    s.display = std::make_unique<SdlDisplay>(
        [window = s.window.get()] { return window; },
        present::PresenterChoice{kind, kind == present::PresenterClass::Gpu ? "opengl" : ""});
    // The chain stops at the first failing step, and a presenter of another class than asked for
    // also counts as failure.
    s.ok = s.display->Open() == OpenResult::Ok && s.display->SetMode({Width, Height, 16}) &&
           s.display->MakeScreen() && s.display->ActivePresenter() &&
           present::ClassOf(*s.display->ActivePresenter()) == kind;
}

SdlShowWay::~SdlShowWay() = default;

bool SdlShowWay::Ok() const { return state_->ok; }

void SdlShowWay::Show(const std::uint16_t* picture)
{
    State& s = *state_;
    if (!s.ok)
        return;
    if (s.display) {
        s.display->ShowPicture(picture, Width, Width, Height, 0, 0);
        return;
    }
    SDL_Renderer* r = s.renderer.get();
    SDL_UpdateTexture(s.texture.get(), nullptr, picture, Width * 2);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, s.texture.get(), nullptr, nullptr);
    SDL_RenderPresent(r);
}

DisplayMode DesktopMode()
{
    SDL_DisplayMode desktop{};
    // On failure the mode is default-constructed; otherwise it takes the desktop's size, with
    // depth always 16.
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return {};
    return {desktop.w, desktop.h, 16};
}

} // namespace platform::sdl
