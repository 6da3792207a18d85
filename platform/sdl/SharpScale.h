#pragma once
// The scaling of the logical screen onto the real one, in RGB565, for the SDL
// display's present: at a whole-number scale every pixel becomes a block
// (nearest neighbour); otherwise the result is that of enlarging by the next
// whole multiple with nearest neighbour and then reducing linearly, so that
// only the pixels on a block's edge are mixed and the picture stays sharp.
// Made by SdlDisplay whenever the picture's place on the screen changes.

#include <cstdint>
#include <vector>

namespace platform::sdl {

class SharpScaler {
public:
    // Scales width x height onto outWidth x outHeight (all at least 1).
    SharpScaler(int width, int height, int outWidth, int outHeight);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int OutWidth() const { return static_cast<int>(columns_.size()); }
    int OutHeight() const { return static_cast<int>(rows_.size()); }
    // Whether every output pixel is a copy of one source pixel.
    bool Nearest() const { return nearest_; }

    // Both pitches in pixels.
    void Scale(const std::uint16_t* source, int sourcePitch, std::uint16_t* out, int outPitch);

    // One output position along an axis: source index First, and Weight/32 of
    // the next source pixel mixed in (0: none).
    struct Tap {
        int First;
        std::uint32_t Weight;
    };
    static std::vector<Tap> Taps(int size, int outSize);

private:
    const std::uint32_t* ScaledRow(const std::uint16_t* source, int sourcePitch, int row, int slot);

    int width_, height_;
    std::vector<Tap> columns_, rows_;
    bool nearest_ = true;
    std::vector<std::uint32_t> expanded_;
    std::vector<std::uint32_t> scaled_[2];
    int scaledRow_[2] = {-1, -1};
};

} // namespace platform::sdl
