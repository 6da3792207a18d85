/*
 * Keeps a copy of the last picture and compares each new one row by row, marking the tiles of
 * TileWidth by BandHeight that changed and copying them into the copy. It then turns marked tiles
 * into runs per band, merges them, and reports pixel rectangles clipped to the picture. The first
 * picture is reported whole. The returned list is reused and holds only until the next Find.
 */
#include "platform/present/ChangeFinder.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::present {

namespace {

// More runs than this in one picture are not worth merging one by one: the
// picture is reported as the box around all of them.
constexpr std::size_t MaxRuns = 64;

} // namespace

// Sizes below 1 become 1; columns and bands are rounded up so partial tiles at the edges count.
ChangeFinder::ChangeFinder(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      columns_((width_ + TileWidth - 1) / TileWidth), bands_((height_ + BandHeight - 1) / BandHeight),
      kept_(std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(width_) * height_)),
      marked_(static_cast<std::size_t>(columns_) * bands_)
{
}

const std::vector<PixelRect>& ChangeFinder::Find(const std::uint16_t* picture, int pitch)
{
    rects_.clear();
    // With no picture or a pitch shorter than a row, nothing is reported and the copy stays as it
    // was.
    if (!picture || pitch < width_)
        return rects_;
    const auto width = static_cast<std::size_t>(width_);
    if (!known_) {
        for (int y = 0; y < height_; ++y)
            std::memcpy(&kept_[y * width], picture + static_cast<std::size_t>(y) * pitch, width * 2);
        known_ = true;
        rects_.push_back({0, 0, width_, height_});
        return rects_;
    }

    std::fill(marked_.begin(), marked_.end(), std::uint8_t{0});
    bool any = false;
    for (int y = 0; y < height_; ++y) {
        const std::uint16_t* row = picture + static_cast<std::size_t>(y) * pitch;
        std::uint16_t* kept = &kept_[y * width];
        // An unchanged row is skipped whole before tile-by-tile comparison.
        if (std::memcmp(row, kept, width * 2) == 0)
            continue;
        any = true;
        std::uint8_t* marks = &marked_[static_cast<std::size_t>(y / BandHeight) * columns_];
        for (int c = 0; c < columns_; ++c) {
            const std::size_t x = static_cast<std::size_t>(c) * TileWidth;
            // The last column may be narrower than TileWidth; only what is left of the row is
            // compared.
            const std::size_t bytes = std::min<std::size_t>(TileWidth, width - x) * 2;
            if (std::memcmp(row + x, kept + x, bytes) != 0) {
                marks[c] = 1;
                // Only changed tiles are copied, which is enough for the copy to equal the picture
                // afterwards.
                std::memcpy(kept + x, row + x, bytes);
            }
        }
    }
    if (!any)
        return rects_;

    // The runs of marked cells, band by band.
    cells_.clear();
    // The box starts inverted so the first run sets it through min and max.
    Cells box{columns_, bands_, 0, 0};
    for (int b = 0; b < bands_; ++b) {
        const std::uint8_t* marks = &marked_[static_cast<std::size_t>(b) * columns_];
        for (int c = 0; c < columns_;) {
            if (!marks[c]) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < columns_ && marks[c])
                ++c;
            // Runs have exclusive ends: X1 and Y1 are one past the last cell.
            cells_.push_back({start, b, c, b + 1});
            // Y1 can simply be b + 1 because bands are visited in increasing order.
            box = {std::min(box.X0, start), std::min(box.Y0, b), std::max(box.X1, c), b + 1};
        }
    }
    // Beyond MaxRuns, one box around every run replaces them, skipping the pairwise merge.
    if (cells_.size() > MaxRuns)
        cells_.assign(1, box);
    else
        Merge();
    Report();
    return rects_;
}

// Merges rectangles that overlap or touch (corners included) until none do,
// then, while there are too many, the pair whose box adds least area.
void ChangeFinder::Merge()
{
    const auto meet = [](const Cells& a, const Cells& b) {
        // The comparisons are inclusive, so rectangles that only touch merge: cells [0,2) in band
        // 0 and [2,3) in band 1 meet at a corner.
        return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1;
    };
    const auto unite = [](const Cells& a, const Cells& b) {
        return Cells{std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
    };
    for (;;) {
        bool merged = false;
        // After each merge the scan starts again, since the grown rectangle may now meet one
        // already passed.
        for (std::size_t i = 0; i < cells_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < cells_.size(); ++j)
                if (meet(cells_[i], cells_[j])) {
                    cells_[i] = unite(cells_[i], cells_[j]);
                    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
        if (merged)
            continue;
        if (cells_.size() <= MaxRects)
            return;
        std::size_t bestI = 0, bestJ = 1;
        long long bestGrowth = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < cells_.size(); ++i)
            for (std::size_t j = i + 1; j < cells_.size(); ++j) {
                const long long growth =
                    unite(cells_[i], cells_[j]).Area() - cells_[i].Area() - cells_[j].Area();
                // A strict comparison keeps the first pair found among equal growths.
                if (growth < bestGrowth) {
                    bestGrowth = growth;
                    bestI = i;
                    bestJ = j;
                }
            }
        cells_[bestI] = unite(cells_[bestI], cells_[bestJ]);
        cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
}

// The cell rectangles in pixels, top to bottom, then left to right.
void ChangeFinder::Report()
{
    std::sort(cells_.begin(), cells_.end(),
              [](const Cells& a, const Cells& b) { return a.Y0 != b.Y0 ? a.Y0 < b.Y0 : a.X0 < b.X0; });
    for (const Cells& c : cells_) {
        const int x = c.X0 * TileWidth, y = c.Y0 * BandHeight;
        // Tiles are turned into pixels, and the last column and band are clipped to the picture's
        // size.
        rects_.push_back(
            {x, y, std::min(c.X1 * TileWidth, width_) - x, std::min(c.Y1 * BandHeight, height_) - y});
    }
}

} // namespace platform::present
