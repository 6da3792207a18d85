/*
 * Draws text onto a 16-bit surface. For each distinct text and pixel height it asks the text
 * service for a coverage mask once, turns the mask into horizontal runs of ink, and keeps them in
 * a cache with the most recently used first. TextOut takes the drawing context, looks the text up
 * at the font's pixel height, and fills the cell box with the brush colour when the brush is
 * solid. It then paints each ink run in the font colour, clipping everything to the surface. The
 * context stays held until ReleaseContext.
 */
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "base/Exception.h"
#include "render/ColorConversion.h"

namespace {

constexpr int DefaultPixelsPerInch = 96;
// Every text the status line shows in a long run: a turning tank's headings
// (3/256 of a turn a tick, 87 texts each way) and the frame rates, with room
// to spare; the oldest goes first. A smaller cache renders a new text every
// tick while the tank turns, and the text service's allocations of every
// size, made and freed each frame, make the heap creep.
constexpr std::size_t CacheSize = 256;
// Coverage at or above this is ink; anything less is left alone.
constexpr std::uint8_t InkThreshold = 128;

} // namespace

TFont::TFont(int pixelsPerInch) : pixelsPerInch_(pixelsPerInch > 0 ? pixelsPerInch : DefaultPixelsPerInch) {}

int TFont::Height() const
{
    // Size 8 at 96 pixels per inch gives 8 x 96 / 72 = 10.67, which rounds to 11 and is returned
    // as -11; TextOut negates it back, so the lookup is made at 11 pixels.
    return -static_cast<int>(std::lround(static_cast<double>(size_) * pixelsPerInch_ / 72.0));
}

TDirectDrawSurfaceCanvas::TDirectDrawSurfaceCanvas(TDirectDrawSurface* surface, platform::IText& text,
                                                   int pixelsPerInch)
    : Font(pixelsPerInch), surface_(surface), text_(text)
{
}

void TDirectDrawSurfaceCanvas::TakeContext()
{
    // Once held, the context is kept without looking at the surface again until ReleaseContext
    // clears the flag.
    if (holdsContext_)
        return;
    if (surface_ == nullptr || surface_->IsLost())
        throw EInvalidOperation("Canvas does not allow drawing");
    holdsContext_ = true;
}

void TDirectDrawSurfaceCanvas::ReleaseContext() { holdsContext_ = false; }

const TDirectDrawSurfaceCanvas::Rendered& TDirectDrawSurfaceCanvas::Lookup(const std::string& text,
                                                                           int pixelHeight)
{
    // A hit must match both height and text. It is spliced to the front, so the least recently
    // used entry drifts to the back, where eviction takes it.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->PixelHeight == pixelHeight && it->Text == text) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front();
        }

    Rendered rendered;
    rendered.Text = text;
    rendered.PixelHeight = pixelHeight;
    platform::TextMask mask;
    // Every miss counts, including an empty text or a failed render. Such a miss is cached as an
    // entry of zero size with no ink, so it is not asked for again.
    ++renders_;
    // The mask is read row-major, Width bytes per row, so it is used only when Coverage holds at
    // least Width x Height bytes.
    if (!text.empty() && text_.Render(text, pixelHeight, mask) && mask.Width > 0 && mask.Height > 0 &&
        mask.Coverage.size() >= static_cast<std::size_t>(mask.Width) * mask.Height) {
        rendered.Width = mask.Width;
        rendered.Height = mask.Height;
        for (int row = 0; row < mask.Height; ++row) {
            const std::uint8_t* line = mask.Coverage.data() + static_cast<std::size_t>(row) * mask.Width;
            // A row with coverage 0, 200, 255, 90, 130 gives the spans [1,3) and [4,5); Right is
            // exclusive.
            for (int col = 0; col < mask.Width;) {
                if (line[col] < InkThreshold) {
                    ++col;
                    continue;
                }
                const int left = col;
                while (col < mask.Width && line[col] >= InkThreshold)
                    ++col;
                rendered.Ink.push_back({row, left, col});
            }
        }
    }
    cache_.push_front(std::move(rendered));
    // The cache is trimmed back to CacheSize entries by dropping the least recently used one.
    if (cache_.size() > CacheSize)
        cache_.pop_back();
    return cache_.front();
}

void TDirectDrawSurfaceCanvas::TextOut(int x, int y, const std::string& text)
{
    TakeContext();
    // The reference points into the list and is used before any other lookup could evict it.
    const Rendered& r = Lookup(text, -Font.Height());
    TDirectDrawSurface& dest = *surface_;
    // The coordinates are widened to long long so that x plus the text's width cannot overflow int
    // near its limits.
    const long long destW = dest.Width();
    const long long destH = dest.Height();

    if (Brush.Style == bsSolid && r.Width > 0) {
        const std::uint16_t fill = render::ColorToPixel(Brush.Color);
        const long long left = std::max<long long>(x, 0);
        const long long right = std::min<long long>(static_cast<long long>(x) + r.Width, destW);
        const long long top = std::max<long long>(y, 0);
        const long long bottom = std::min<long long>(static_cast<long long>(y) + r.Height, destH);
        // The left < right test skips every row when the cell is clipped away horizontally.
        for (long long py = top; py < bottom && left < right; ++py)
            std::fill(dest.Row(static_cast<int>(py)) + left, dest.Row(static_cast<int>(py)) + right, fill);
    }

    const std::uint16_t ink = render::ColorToPixel(Font.Color);
    // Span rows and columns are offsets from (x, y); each run is clipped on its own.
    for (const Span& s : r.Ink) {
        const long long py = static_cast<long long>(y) + s.Row;
        if (py < 0 || py >= destH)
            continue;
        const long long left = std::max<long long>(static_cast<long long>(x) + s.Left, 0);
        const long long right = std::min<long long>(static_cast<long long>(x) + s.Right, destW);
        if (left < right)
            std::fill(dest.Row(static_cast<int>(py)) + left, dest.Row(static_cast<int>(py)) + right, ink);
    }
}
