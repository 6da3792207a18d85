#pragma once
// The pictures of the image items: a 24-bit device-independent bitmap (TDIB)
// held by a TPicture, read from the stored form in which the program carries
// it. The form's LoadForm1Images reads the seven built-in pictures into the
// image list's items; the items' rebuild reads their pixels.
//
// The stored form, all numbers little-endian: the class name "TDIB" as a
// length-prefixed string (one byte 4, then the four characters); the 40-byte
// bitmap info header (header size 40, width > 0, height != 0 with positive
// meaning bottom-up rows, planes 1, 24 bits per pixel, compression 0, the
// pixel data size, two resolutions, colours used 0, important colours); no
// colour table; then the rows, 3 bytes per pixel (blue, green, red), each row
// padded with zeros to a multiple of 4 bytes, and nothing after them.

#include <cstdint>
#include <span>
#include <vector>

#include "base/Classes.h"
#include "base/Exception.h"

// Stored picture data that is not a picture this program can read.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

class TDIB {
public:
    TDIB() = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row y (0 = top) as width x 3 bytes: blue, green, red.
    const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 3; }
    // The pixel at (x, y) as $00BBGGRR.
    TColor Pixel(int x, int y) const
    {
        const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
        return static_cast<TColor>(p[2]) | (static_cast<TColor>(p[1]) << 8) |
               (static_cast<TColor>(p[0]) << 16);
    }

    // Reads the stored form (see above). Throws EInvalidGraphic naming what is
    // wrong; reads nothing outside data.
    static TDIB ReadStored(std::span<const std::uint8_t> data);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_; // top row first, unpadded
};

// An item's picture: empty, or holding one TDIB.
class TPicture {
public:
    bool Empty() const { return !hasGraphic_; }
    const TDIB& Graphic() const { return graphic_; }
    // 0 while empty.
    int Width() const { return graphic_.Width(); }
    int Height() const { return graphic_.Height(); }

    // Replaces the picture by the one in data; on failure the picture is left
    // as it was and EInvalidGraphic propagates.
    void LoadFromStored(std::span<const std::uint8_t> data)
    {
        graphic_ = TDIB::ReadStored(data);
        hasGraphic_ = true;
    }
    void Clear()
    {
        graphic_ = TDIB();
        hasGraphic_ = false;
    }

private:
    TDIB graphic_;
    bool hasGraphic_ = false;
};
