#pragma once
// A 16-bit RGB565 pixel surface in main memory: the display's back buffer and
// every image's pixel buffer. Made by TDXDraw (back buffer) and by the image
// list's rebuild (pixel buffers); drawn on by the frame composition.

#include <cstdint>
#include <memory>
#include <string>

class TDirectDrawSurface {
public:
    TDirectDrawSurface() = default;
    // A surface of width x height pixels, each side at least 1, all pixels 0.
    TDirectDrawSurface(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels from the start of one row to the start of the next.
    int Pitch() const { return width_; }
    std::uint16_t* Pixels() { return pixels_.get(); }
    const std::uint16_t* Pixels() const { return pixels_.get(); }
    std::uint16_t* Row(int y) { return pixels_.get() + static_cast<std::size_t>(y) * width_; }
    const std::uint16_t* Row(int y) const { return pixels_.get() + static_cast<std::size_t>(y) * width_; }

    // Every pixel becomes value.
    void Fill(std::uint16_t value);

    // The source colour key: pixels of this value are skipped by transparent draws.
    bool HasColorKey() const { return hasColorKey_; }
    std::uint16_t ColorKey() const { return colorKey_; }
    void SetColorKey(std::uint16_t key)
    {
        colorKey_ = key;
        hasColorKey_ = true;
    }

    // Set by the display when its surfaces are lost and cleared by its restore
    // pass; while lost the surface hands out no drawing context to its canvas.
    bool IsLost() const { return lost_; }
    void SetLost(bool lost) { lost_ = lost; }

private:
    int width_ = 0;
    int height_ = 0;
    // Made zero by one fill of its bytes (a vector made at its size sets
    // each pixel by a call in the size-optimised page build).
    std::unique_ptr<std::uint16_t[]> pixels_;
    std::uint16_t colorKey_ = 0;
    bool hasColorKey_ = false;
    bool lost_ = false;
};

// A new surface as the constructor makes it, or nullptr when the memory for it
// cannot be had. Called by TDXDraw for its back buffer and by the image items'
// rebuild, which turn nullptr into their "Surface cannot be made", with
// NoMemoryFor as its cause.
std::unique_ptr<TDirectDrawSurface> TryMakeSurface(int width, int height);
std::string NoMemoryFor(int width, int height);
