// A full-screen SDL2 game written the way most SDL2 games are, as the
// yardstick of the key-to-screen measurement (bench/latency) and of processor
// time at the display's pace (bench/cputime, bench/sway): a full-screen-desktop
// window; a renderer with present vsync and a logical size of 800x600; the
// field and the tank loaded once from their BMP files into textures (the
// tank's white keyed out, as the program keys its pictures); the tank turned
// by SDL_RenderCopyEx; the heading and the frame rate through SDL2_ttf, each
// text made into a texture only when it changes. Each frame polls the events,
// reads SDL_GetKeyboardState, draws and presents. Right and Left turn the tank
// 3/256 of a turn a frame, as the program's do. The measurements start it as a
// child; a person can run it too (Escape, a close or SIGTERM ends it).
//
// Built for the desktop only; the browser's yardstick is project1_usual_way.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/Assets.h"

extern "C" const unsigned char project1_usual_game_back[];
extern "C" const std::uint64_t project1_usual_game_back_size;
extern "C" const unsigned char project1_usual_game_tank[];
extern "C" const std::uint64_t project1_usual_game_tank_size;

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

int Fail(const char* what)
{
    std::fprintf(stderr, "project1_usual_game: %s failed: %s\n", what, SDL_GetError());
    SDL_Quit();
    return 1;
}

SDL_Surface* LoadBmp(const unsigned char* data, std::uint64_t size)
{
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
}

// A line of the status text, made into a texture again only when it changes.
class Label {
public:
    Label(int x, int y) : x_(x), y_(y) {}
    ~Label()
    {
        if (texture_)
            SDL_DestroyTexture(texture_);
    }
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    void Draw(SDL_Renderer* renderer, TTF_Font* font, const std::string& text)
    {
        if (text != text_ || !texture_) {
            text_ = text;
            if (texture_)
                SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            if (SDL_Surface* s = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                texture_ = SDL_CreateTextureFromSurface(renderer, s);
                rect_ = {x_, y_, s->w, s->h};
                SDL_FreeSurface(s);
            }
        }
        if (texture_)
            SDL_RenderCopy(renderer, texture_, nullptr, &rect_);
    }

private:
    int x_, y_;
    std::string text_;
    SDL_Texture* texture_ = nullptr;
    SDL_Rect rect_{};
};

} // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail("SDL_Init");
    if (TTF_Init() != 0)
        return Fail("TTF_Init");
    SDL_Window* window = SDL_CreateWindow("usual game", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          Width, Height, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!window)
        return Fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        return Fail("SDL_CreateRenderer");
    SDL_RenderSetLogicalSize(renderer, Width, Height);

    SDL_Surface* backSurface = LoadBmp(project1_usual_game_back, project1_usual_game_back_size);
    SDL_Surface* tankSurface = LoadBmp(project1_usual_game_tank, project1_usual_game_tank_size);
    if (!backSurface || !tankSurface)
        return Fail("SDL_LoadBMP_RW");
    SDL_SetColorKey(tankSurface, SDL_TRUE, SDL_MapRGB(tankSurface->format, 255, 255, 255));
    SDL_Texture* back = SDL_CreateTextureFromSurface(renderer, backSurface);
    SDL_Texture* tank = SDL_CreateTextureFromSurface(renderer, tankSurface);
    const SDL_Rect tankRect{Width / 2 - tankSurface->w / 2, Height / 2 - tankSurface->h / 2, tankSurface->w,
                            tankSurface->h};
    SDL_FreeSurface(backSurface);
    SDL_FreeSurface(tankSurface);
    if (!back || !tank)
        return Fail("SDL_CreateTextureFromSurface");
    const auto fontData = assets::Font();
    TTF_Font* font =
        TTF_OpenFontRW(SDL_RWFromConstMem(fontData.data(), static_cast<int>(fontData.size())), 1, 13);
    if (!font)
        return Fail("TTF_OpenFontRW");

    {
        // The labels' textures go before the renderer.
        Label heading(250, 570), rate(50, 570);
        int angle = 0; // 1/256 turns, clockwise from up
        int frames = 0, framesPerSecond = 0;
        Uint32 second = SDL_GetTicks();
        for (bool running = true; running;) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_QUIT ||
                    (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                    running = false;
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            if (keys[SDL_SCANCODE_RIGHT])
                angle += 3;
            if (keys[SDL_SCANCODE_LEFT])
                angle -= 3;
            angle &= 255;

            ++frames;
            if (SDL_GetTicks() - second >= 1000) {
                framesPerSecond = frames;
                frames = 0;
                second = SDL_GetTicks();
            }
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, back, nullptr, nullptr);
            SDL_RenderCopyEx(renderer, tank, nullptr, &tankRect, angle * 360.0 / 256.0, nullptr,
                             SDL_FLIP_NONE);
            heading.Draw(renderer, font, std::to_string(angle));
            rate.Draw(renderer, font, "fps:" + std::to_string(framesPerSecond));
            SDL_RenderPresent(renderer);
        }
    }
    TTF_CloseFont(font);
    SDL_DestroyTexture(tank);
    SDL_DestroyTexture(back);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
