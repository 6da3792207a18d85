/*
 * Draws and shows 16-bit pictures with plain SDL. SdlSoftwareFrame draws a fixed scene (a
 * background, a rotated colour-keyed tank and two texts) with a software renderer into an 800x600
 * RGB565 surface. SdlBarePresent streams a picture through a software renderer into a window, and
 * SdlShowWay shows an 800x600 picture either the usual SDL way or through SdlDisplay with the CPU
 * or GPU presenter. Each keeps its SDL objects in a State whose destructor frees them; Ok tells
 * whether the constructor made everything, and the drawing calls do nothing otherwise.
 */
#include "platform/sdl/reference/SdlReference.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

#include "assets/Assets.h"
#include "platform/sdl/SdlDisplay.h"

namespace platform::sdl {

namespace {
// This is the size of the target surface and of the shown picture; the tank is centred at half of
// each, 400 and 300.
constexpr int Width = 800;
constexpr int Height = 600;

// Copies row by row because the surface's pitch can be wider than the source's width*2 bytes; an
// 800-pixel row is 1600 bytes of source. The caller frees the surface, which is nullptr when it
// cannot be made.
SDL_Surface* SurfaceOf(const std::uint16_t* pixels, int width, int height)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    if (!surface)
        return nullptr;
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                    pixels + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width) * 2);
    return surface;
}
} // namespace

struct SdlSoftwareFrame::State {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* back = nullptr;
    SDL_Texture* tank = nullptr;
    TTF_Font* font = nullptr;
    SDL_Texture* texts[2] = {nullptr, nullptr};
    SDL_Rect textRects[2]{};
    SDL_Rect tankRect{};
    double degrees = 0;
    bool ttf = false;
    bool ok = false;

    // Frees in dependency order: textures before their renderer, the renderer before the surface
    // it draws into, and the font before TTF_Quit, which runs only when TTF_Init succeeded.
    ~State()
    {
        for (SDL_Texture* t : texts)
            if (t)
                SDL_DestroyTexture(t);
        if (tank)
            SDL_DestroyTexture(tank);
        if (back)
            SDL_DestroyTexture(back);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (target)
            SDL_FreeSurface(target);
        if (font)
            TTF_CloseFont(font);
        if (ttf)
            TTF_Quit();
    }
};

static const char* const kTexts[2] = {"41", "fps:60"};

// Every early return leaves ok false, and State's destructor frees whatever was made by then.
SdlSoftwareFrame::SdlSoftwareFrame(const std::uint16_t* back, const std::uint16_t* tank, int tankWidth,
                                   int tankHeight, std::uint16_t key, int heading)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    if (TTF_Init() != 0)
        return;
    s.ttf = true;
    s.target = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 16, SDL_PIXELFORMAT_RGB565);
    s.renderer = s.target ? SDL_CreateSoftwareRenderer(s.target) : nullptr;
    if (!s.renderer)
        return;
    SDL_Surface* backSurface = SurfaceOf(back, Width, Height);
    SDL_Surface* tankSurface = SurfaceOf(tank, tankWidth, tankHeight);
    if (backSurface && tankSurface) {
        // Pixels equal to the 16-bit key become transparent when the tank is drawn.
        SDL_SetColorKey(tankSurface, SDL_TRUE, key);
        s.back = SDL_CreateTextureFromSurface(s.renderer, backSurface);
        s.tank = SDL_CreateTextureFromSurface(s.renderer, tankSurface);
    }
    SDL_FreeSurface(backSurface);
    SDL_FreeSurface(tankSurface);
    const auto data = assets::Font();
    // With the 1, SDL_ttf closes the memory stream along with the font; the size is 13 points.
    s.font = TTF_OpenFontRW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1, 13);
    if (!s.back || !s.tank || !s.font)
        return;
    // A 64x48 tank gets {368, 276, 64, 48}.
    s.tankRect = {400 - tankWidth / 2, 300 - tankHeight / 2, tankWidth, tankHeight};
    // A full turn is 256 heading steps, so heading 64 gives 90 degrees.
    s.degrees = heading * 360.0 / 256.0;
    // The texts are made once, as a careful SDL program would.
    const SDL_Point at[2] = {{250, 570}, {50, 570}};
    for (int i = 0; i < 2; ++i) {
        SDL_Surface* t = TTF_RenderUTF8_Solid(s.font, kTexts[i], SDL_Color{255, 255, 255, 255});
        if (!t)
            return;
        s.texts[i] = SDL_CreateTextureFromSurface(s.renderer, t);
        // The rectangle is the rendered text's own size, so the texts are drawn unscaled.
        s.textRects[i] = {at[i].x, at[i].y, t->w, t->h};
        SDL_FreeSurface(t);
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
    // Rendering both strings and rebuilding their textures on every call adds that cost to each
    // frame.
    if (texts == Texts::RenderedEachFrame) {
        // As many SDL programs do: the texts rendered and made into textures anew.
        for (int i = 0; i < 2; ++i) {
            SDL_Surface* t = TTF_RenderUTF8_Solid(s.font, kTexts[i], SDL_Color{255, 255, 255, 255});
            SDL_DestroyTexture(s.texts[i]);
            s.texts[i] = SDL_CreateTextureFromSurface(s.renderer, t);
            SDL_FreeSurface(t);
        }
    }
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.back, nullptr, nullptr);
    // The tank is rotated by degrees about the centre of tankRect, since no centre point is given.
    SDL_RenderCopyEx(s.renderer, s.tank, nullptr, &s.tankRect, s.degrees, nullptr, SDL_FLIP_NONE);
    for (int i = 0; i < 2; ++i)
        SDL_RenderCopy(s.renderer, s.texts[i], nullptr, &s.textRects[i]);
    // Makes the software renderer draw the queued copies into the target surface now, without any
    // present.
    SDL_RenderFlush(s.renderer);
}

struct SdlBarePresent::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    ~State()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }
};

// Ok needs the texture, and the texture is made only after the window and the renderer were.
SdlBarePresent::SdlBarePresent(int width, int height) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.width = width;
    s.window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_SHOWN);
    s.renderer = s.window ? SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    s.texture = s.renderer ? SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB565,
                                               SDL_TEXTUREACCESS_STREAMING, width, height)
                           : nullptr;
}

SdlBarePresent::~SdlBarePresent() = default;

bool SdlBarePresent::Ok() const { return state_->texture != nullptr; }

void SdlBarePresent::Show(const std::uint16_t* pixels)
{
    State& s = *state_;
    if (!s.texture)
        return;
    // The picture's rows are packed, width 16-bit pixels or width*2 bytes each, and the picture is
    // stretched over the whole window.
    SDL_UpdateTexture(s.texture, nullptr, pixels, s.width * 2);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

struct SdlShowWay::State {
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlDisplay> display;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool ok = false;
    ~State()
    {
        // The display goes first, before the window it was handed is destroyed.
        display.reset();
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }
};

SdlShowWay::SdlShowWay(ShowWay way) : state_(std::make_unique<State>())
{
    State& s = *state_;
    SDL_Rect bounds{0, 0, Width, Height};
    SDL_GetDisplayBounds(0, &bounds);
    // Only the CPU presenter's window is made without OpenGL.
    const Uint32 gl = way == ShowWay::CpuPresenter ? 0 : SDL_WINDOW_OPENGL;
    s.window = SDL_CreateWindow("show", bounds.x, bounds.y, bounds.w, bounds.h,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | gl);
    if (!s.window)
        return;
    if (way == ShowWay::UsualSdl) {
        // Full screen at the desktop's mode; the logical size of 800x600 below makes the renderer
        // scale the picture to fit.
        SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
        s.texture = s.renderer ? SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB565,
                                                   SDL_TEXTUREACCESS_STREAMING, Width, Height)
                               : nullptr;
        s.ok = s.texture && SDL_RenderSetLogicalSize(s.renderer, Width, Height) == 0;
        return;
    }
    // The CPU presenter is named with no render driver, and the GPU presenter with opengl.
    const PresenterKind kind = way == ShowWay::CpuPresenter ? PresenterKind::Cpu : PresenterKind::Gpu;
    s.display =
        std::make_unique<SdlDisplay>([window = s.window] { return window; },
                                     PresenterChoice{kind, kind == PresenterKind::Gpu ? "opengl" : ""});
    // This is also false when SdlDisplay ends up with a presenter of another kind than the one
    // asked for.
    s.ok = s.display->Open() == OpenResult::Ok && s.display->SetMode({Width, Height, 16}) &&
           s.display->MakeScreen() && s.display->ActivePresenter() == kind;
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
    SDL_UpdateTexture(s.texture, nullptr, picture, Width * 2);
    // Clearing to black fills the bars that the logical size leaves around the scaled picture.
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

DisplayMode DesktopMode()
{
    SDL_DisplayMode desktop{};
    // Returns an empty mode when display 0's desktop mode cannot be read; otherwise its size at 16
    // bits.
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return {};
    return {desktop.w, desktop.h, 16};
}

} // namespace platform::sdl
