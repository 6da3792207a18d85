#include "platform/sdl/SdlDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace platform::sdl {

namespace {

// Sizes offered beside the desktop's and the display's own.
constexpr DisplayMode UsualModes[] = {
    {320, 240, 16},   {640, 400, 16},   {640, 480, 16},   {800, 600, 16},   {1024, 768, 16},
    {1152, 864, 16},  {1280, 720, 16},  {1280, 800, 16},  {1280, 960, 16},  {1280, 1024, 16},
    {1366, 768, 16},  {1400, 1050, 16}, {1600, 900, 16},  {1600, 1200, 16}, {1680, 1050, 16},
    {1920, 1080, 16}, {1920, 1200, 16},
};
constexpr int MaxSide = 16384;

int SoftwareRendererIndex()
{
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0)
            return i;
    }
    return -1;
}

} // namespace

SdlDisplay::SdlDisplay(std::function<SDL_Window*()> window) : window_(std::move(window)) {}

SdlDisplay::~SdlDisplay() { Close(); }

int SdlDisplay::DisplayIndex() const
{
    SDL_Window* window = Window();
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

OpenResult SdlDisplay::Open()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !Window())
        return OpenResult::CannotCreate;
    return OpenResult::Ok;
}

std::vector<DisplayMode> SdlDisplay::Modes()
{
    std::vector<DisplayMode> modes(std::begin(UsualModes), std::end(UsualModes));
    const int display = DisplayIndex();
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(display, &m) == 0)
        modes.push_back({m.w, m.h, 16});
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i)
        if (SDL_GetDisplayMode(display, i, &m) == 0)
            modes.push_back({m.w, m.h, 16});
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.Width, a.Height, a.BitCount) < std::tie(b.Width, b.Height, b.BitCount);
    });
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    return modes;
}

bool SdlDisplay::SetMode(const DisplayMode& mode)
{
    SDL_Window* window = Window();
    if (!window || mode.BitCount != 16 || mode.Width <= 0 || mode.Height <= 0 || mode.Width > MaxSide ||
        mode.Height > MaxSide)
        return false;
    // Cover the screen first, so that the window is right even where no
    // window manager carries out the full-screen request.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayIndex(), &bounds) == 0) {
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    mode_ = mode;
    if (OnModeSet)
        OnModeSet(mode.Width, mode.Height);
    return true;
}

bool SdlDisplay::MakeScreen()
{
    DestroyScreen();
    SDL_Window* window = Window();
    if (!window)
        return false;
    int width = 0, height = 0;
    if (mode_) {
        width = mode_->Width;
        height = mode_->Height;
    } else {
        SDL_GetWindowSize(window, &width, &height);
    }
    if (width <= 0 || height <= 0)
        return false;

    renderer_ = SDL_GetRenderer(window);
    if (!renderer_) {
        // Software drawing onto the window's own framebuffer: with the
        // framebuffer unaccelerated this is the fastest way to the screen here.
        const int software = SoftwareRendererIndex();
        renderer_ = software >= 0 ? SDL_CreateRenderer(window, software, SDL_RENDERER_SOFTWARE)
                                  : SDL_CreateRenderer(window, -1, 0);
    }
    if (!renderer_)
        return false;
    SDL_RendererInfo info;
    keepsPixels_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    screenWidth_ = width;
    screenHeight_ = height;
    logical_.assign(static_cast<std::size_t>(width) * height, 0);
    outputWidth_ = outputHeight_ = 0;
    clearBars_ = true;
    lost_ = false;
    if (!Layout()) {
        DestroyScreen();
        return false;
    }
    return true;
}

bool SdlDisplay::MakeSurface(int width, int height)
{
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
}

void SdlDisplay::DestroyScreen()
{
    SDL_Window* window = Window();
    // The renderer goes with its window: when the window is gone, so is it.
    const bool alive = renderer_ && window && SDL_GetRenderer(window) == renderer_;
    if (alive) {
        if (texture_)
            SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    scaler_.reset();
    logical_.clear();
    screenWidth_ = screenHeight_ = 0;
    outputWidth_ = outputHeight_ = 0;
}

bool SdlDisplay::RestoreScreen()
{
    if (!MakeScreen()) {
        lost_ = true;
        return false;
    }
    return true;
}

void SdlDisplay::ClearScreen()
{
    std::fill(logical_.begin(), logical_.end(), std::uint16_t{0});
    UploadAll();
    clearBars_ = true;
}

// Puts the whole logical screen into the texture, scaled when it must be.
bool SdlDisplay::UploadAll()
{
    if (logical_.empty())
        return false;
    return Upload(logical_.data(), screenWidth_);
}

// Puts a whole screen's worth of pixels (pitch in pixels) into the texture.
bool SdlDisplay::Upload(const std::uint16_t* source, int pitch)
{
    if (!texture_)
        return false;
    if (!scaler_)
        return SDL_UpdateTexture(texture_, nullptr, source, pitch * 2) == 0;
    void* pixels = nullptr;
    int texturePitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &texturePitch) != 0)
        return false;
    scaler_->Scale(source, pitch, static_cast<std::uint16_t*>(pixels), texturePitch / 2);
    SDL_UnlockTexture(texture_);
    return true;
}

// Works out where the logical screen lands in the window, and makes the
// texture of that size when the output size changed.
bool SdlDisplay::Layout()
{
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0)
        return false;
    if (texture_ && ow == outputWidth_ && oh == outputHeight_)
        return true;
    outputWidth_ = ow;
    outputHeight_ = oh;
    clearBars_ = true;

    // The largest rectangle of the screen's aspect that fits, centred.
    const long long sw = screenWidth_, sh = screenHeight_;
    long long dw = ow, dh = ow * sh / sw;
    if (dh > oh) {
        dh = oh;
        dw = oh * sw / sh;
    }
    dw = std::max<long long>(dw, 1);
    dh = std::max<long long>(dh, 1);
    dest_ = {static_cast<int>((ow - dw) / 2), static_cast<int>((oh - dh) / 2), static_cast<int>(dw),
             static_cast<int>(dh)};

    if (texture_)
        SDL_DestroyTexture(texture_);
    const bool oneToOne = dw == sw && dh == sh;
    scaler_ = oneToOne ? nullptr
                       : std::make_unique<SharpScaler>(screenWidth_, screenHeight_, dest_.w, dest_.h);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, dest_.w,
                                 dest_.h);
    if (!texture_)
        return false;
    return UploadAll();
}

bool SdlDisplay::ShowPicture(const std::uint16_t* pixels, int pitch, int width, int height, int x,
                             int y)
{
    if (lost_ || !renderer_ || logical_.empty() || !pixels || width <= 0 || height <= 0)
        return false;
    if (!Layout())
        return false;
    if (x == 0 && y == 0 && width == screenWidth_ && height == screenHeight_) {
        // The whole screen at once, as every frame is: straight from the
        // picture, with no copy of it kept.
        if (!Upload(pixels, pitch))
            return false;
        logicalCurrent_ = false;
    } else {
        // The part of the picture that lies on the logical screen, over what
        // the screen holds; what was shown whole is not kept, so that is black.
        if (!logicalCurrent_)
            std::fill(logical_.begin(), logical_.end(), std::uint16_t{0});
        logicalCurrent_ = true;
        const long long left = std::max<long long>(x, 0);
        const long long top = std::max<long long>(y, 0);
        const long long right = std::min<long long>(static_cast<long long>(x) + width, screenWidth_);
        const long long bottom = std::min<long long>(static_cast<long long>(y) + height, screenHeight_);
        if (left < right && top < bottom) {
            const std::uint16_t* from = pixels + static_cast<std::size_t>(top - y) * pitch +
                                        static_cast<std::size_t>(left - x);
            for (long long row = top; row < bottom; ++row)
                std::memcpy(&logical_[static_cast<std::size_t>(row) * screenWidth_ + left],
                            from + static_cast<std::size_t>(row - top) * pitch,
                            static_cast<std::size_t>(right - left) * 2);
            if (!UploadAll())
                return false;
        }
    }
    if (clearBars_ || !keepsPixels_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        clearBars_ = false;
    }
    if (SDL_RenderCopy(renderer_, texture_, nullptr, &dest_) != 0) {
        clearBars_ = true;
        return false;
    }
    SDL_RenderPresent(renderer_);
    return true;
}

int SdlDisplay::RefreshRate()
{
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(DisplayIndex(), &m) != 0 || m.refresh_rate < 0)
        return 0;
    return m.refresh_rate;
}

int SdlDisplay::PixelsPerInch()
{
    // The program's screen is a logical one, scaled to whatever the desktop
    // is, so the monitor's physical density says nothing about it: it has the
    // nominal density of such screens.
    return 96;
}

void SdlDisplay::Close()
{
    DestroyScreen();
    if (mode_) {
        if (SDL_Window* window = Window())
            SDL_SetWindowFullscreen(window, 0);
        mode_.reset();
    }
    lost_ = false;
}

} // namespace platform::sdl
