#pragma once
// The drawing canvas of a 16-bit surface: its font, its brush and text output.
// Made once by TDXDraw::DrawingCanvas for the back buffer and kept until the
// display finalises; the frame composition sets its brush and font and writes
// the status line on every tick, then hands the drawing context back with
// ReleaseContext before the present.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "base/Classes.h"
#include "platform/Platform.h"
#include "render/DirectDrawSurface.h"

enum TBrushStyle { bsSolid, bsClear };

class TFont {
public:
    // pixelsPerInch is the screen's, 96 when it is 0 or less.
    explicit TFont(int pixelsPerInch = 96);

    std::string Name = "MS Sans Serif";
    TColor Color = clWindowText;

    // In points; the pixel height follows from the screen's pixels per inch.
    int Size() const { return size_; }
    void SetSize(int points) { size_ = points; }
    // -(Size x pixels per inch / 72), rounded: the negative em height in pixels.
    int Height() const;
    int PixelsPerInch() const { return pixelsPerInch_; }

private:
    int size_ = 8;
    int pixelsPerInch_;
};

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TDirectDrawSurfaceCanvas {
public:
    // surface may be null: every drawing call then fails. pixelsPerInch is the
    // screen's, 96 when it is 0 or less.
    TDirectDrawSurfaceCanvas(TDirectDrawSurface* surface, platform::IText& text, int pixelsPerInch);

    TFont Font;
    TBrush Brush;

    // Writes text with (x, y) as the top-left corner of its first character
    // cell, in Font's colour; with bsSolid each character cell is first filled
    // with Brush's colour. Glyph edges are crisp. Takes the surface's drawing
    // context when the canvas does not hold it; throws EInvalidOperation
    // "Canvas does not allow drawing" when the surface cannot hand it out.
    void TextOut(int x, int y, const std::string& text);

    // Gives the drawing context back to the surface; the font and brush stay.
    // Does nothing when the canvas holds no context.
    void ReleaseContext();
    void Release() { ReleaseContext(); }
    bool HoldsContext() const { return holdsContext_; }

    TDirectDrawSurface* Surface() const { return surface_; }
    // How many texts the text service has rendered for this canvas.
    int Renders() const { return renders_; }

private:
    struct Span {
        int Row, Left, Right;
    };
    // One rendered text: its cell box and its ink as runs of pixels.
    struct Rendered {
        std::string Text;
        int PixelHeight = 0;
        int Width = 0, Height = 0;
        std::vector<Span> Ink;
    };

    void TakeContext();
    const Rendered& Lookup(const std::string& text, int pixelHeight);

    TDirectDrawSurface* surface_;
    platform::IText& text_;
    bool holdsContext_ = false;
    int renders_ = 0;
    // The texts written lately, most recent first.
    std::list<Rendered> cache_;
};
