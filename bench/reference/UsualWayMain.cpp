// A full-screen SDL2 loop that redraws its whole picture on the processor
// every frame: a full-screen-desktop window, an SDL renderer with present
// vsync and a logical size of 800x600, and one RGB565 streaming texture. Each
// frame pumps the events, reads the keyboard (SDL_GetKeyboardState), draws the
// whole picture into the texture on the processor (a patterned background and
// a box at the centre that turns while Right or Left is held and moves with Up
// and Down), copies it to the window and presents. On the desktop it is a fair
// yardstick of processor time for a full redraw on the processor
// (bench/cputime); the usual way of an SDL2 game, with textures made once, is
// project1_usual_game (UsualGameMain.cpp). A person can run it too (Escape, a
// close or SIGTERM ends it).
//
// Built for the browser (bench/web/cpu.mjs measures it beside the program),
// it is written the usual way there too: the same frame, run by
// emscripten_set_main_loop on the browser's animation frames, in a window
// the page's CSS sizes.

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;
constexpr double Pi = 3.14159265358979323846;

std::uint16_t Rgb565(int r, int g, int b)
{
    return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Grass-like tiles with a little gradient, made once.
std::vector<std::uint16_t> MakeBackground()
{
    std::vector<std::uint16_t> back(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
            back[static_cast<std::size_t>(y) * Width + x] =
                Rgb565(40 + x / 20, dark ? 110 : 130, 40 + y / 20);
        }
    return back;
}

// A 40x46 box turned by angle (radians, clockwise from up) about (cx, cy),
// with a darker front third so that its heading shows.
void DrawBox(std::uint16_t* pixels, int pitch, double cx, double cy, double angle)
{
    const double halfW = 20, halfH = 23;
    const double s = std::sin(angle), c = std::cos(angle);
    const int reach = 31;
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        if (y < 0 || y >= Height)
            continue;
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            if (x < 0 || x >= Width)
                continue;
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Into the box's own frame, where -v is its front.
            const double u = dx * c + dy * s;
            const double v = -dx * s + dy * c;
            if (std::fabs(u) > halfW || std::fabs(v) > halfH)
                continue;
            pixels[static_cast<std::size_t>(y) * pitch + x] =
                v < -halfH / 3 ? Rgb565(60, 60, 50) : Rgb565(150, 140, 100);
        }
    }
}

int Fail(const char* what)
{
    std::fprintf(stderr, "project1_usual_way: %s: %s\n", what, SDL_GetError());
    SDL_Quit();
    return 1;
}

struct Game {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint16_t> back;
    double angle = 0, x = Width / 2.0, y = Height / 2.0;
    bool running = true;
};

// One frame: events, keys, the whole picture drawn and presented.
bool RunFrame(Game& game)
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            game.running = false;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    if (keys[SDL_SCANCODE_RIGHT])
        game.angle += 2 * Pi * 3 / 256;
    if (keys[SDL_SCANCODE_LEFT])
        game.angle -= 2 * Pi * 3 / 256;
    if (keys[SDL_SCANCODE_UP]) {
        game.x += 5 * std::sin(game.angle);
        game.y -= 5 * std::cos(game.angle);
    }
    if (keys[SDL_SCANCODE_DOWN]) {
        game.x -= 5 * std::sin(game.angle);
        game.y += 5 * std::cos(game.angle);
    }

    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(game.texture, nullptr, &locked, &pitch) != 0)
        return false;
    auto* pixels = static_cast<std::uint16_t*>(locked);
    for (int row = 0; row < Height; ++row)
        std::memcpy(reinterpret_cast<char*>(pixels) + static_cast<std::size_t>(row) * pitch,
                    &game.back[static_cast<std::size_t>(row) * Width], Width * 2);
    DrawBox(pixels, pitch / 2, game.x, game.y, game.angle);
    SDL_UnlockTexture(game.texture);

    SDL_RenderClear(game.renderer);
    SDL_RenderCopy(game.renderer, game.texture, nullptr, nullptr);
    SDL_RenderPresent(game.renderer);
    return true;
}

} // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail("SDL_Init");
#ifdef __EMSCRIPTEN__
    // The page's CSS gives the canvas its size; SDL follows it.
    const Uint32 windowFlags = SDL_WINDOW_RESIZABLE;
#else
    const Uint32 windowFlags = SDL_WINDOW_FULLSCREEN_DESKTOP;
#endif
    SDL_Window* window = SDL_CreateWindow("usual way", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          Width, Height, windowFlags);
    if (!window)
        return Fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        return Fail("SDL_CreateRenderer");
    SDL_RenderSetLogicalSize(renderer, Width, Height);
#ifdef __EMSCRIPTEN__
    // Which of SDL's renderers the browser gave, for the measurement's record.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        std::printf("project1_usual_way: renderer %s\n", info.name);
#endif
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, Width, Height);
    if (!texture)
        return Fail("SDL_CreateTexture");
    static Game game;
    game.renderer = renderer;
    game.texture = texture;
    game.back = MakeBackground();
#ifdef __EMSCRIPTEN__
    // Never returns: the browser calls the frame at each animation frame.
    emscripten_set_main_loop(
        [] {
            if (!RunFrame(game))
                emscripten_cancel_main_loop();
        },
        0, 1);
#endif
    while (game.running)
        if (!RunFrame(game))
            return Fail("SDL_LockTexture");
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
