/*
 * Keeps an image list's named images and their pixel buffers in step with the display's reports.
 * TDXImageList passes each report to every item in list order: Initialize marks an item loaded,
 * Restore rebuilds its 16-bit buffer and single pattern from the picture, and Finalize drops both.
 * TPictureCollection owns the items and keeps a case-blind map from name to position, rebuilt by
 * Reindex after every Add, Delete and rename, so IndexOf and ImageByName are one map lookup. The
 * draws hand pattern 0's buffer to render/Draw, keyed or not by Transparent.
 */
#include "render/ImageList.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/Exception.h"
#include "render/ColorConversion.h"
#include "render/Draw.h"

// ---------------------------------------------------------------- the item

void TPictureCollectionItem::SetName(std::string name)
{
    name_ = std::move(name);
    // Reindex reads every item's name, so it has to run after the move; a rename can change which
    // of two same-named items IndexOf finds.
    collection_->Reindex();
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int patternIndex) const
{
    // Restore makes only pattern 0, so any other index, an item never rebuilt, or one finalized
    // draws nothing instead of reading an absent buffer.
    if (!initialized_ || patternIndex != 0 || patterns_.empty())
        return;
    render::DrawImage(dest, *patterns_[0].Surface, x, y,
                      Transparent ? render::Keying::SkipColorKey : render::Keying::Opaque);
}

void TPictureCollectionItem::DrawRotated(TDirectDrawSurface& dest, int x, int y, int width, int height,
                                         int patternIndex, double centerX, double centerY, int angle) const
{
    if (!initialized_ || patternIndex != 0 || patterns_.empty())
        return;
    render::DrawImageRotated(dest, *patterns_[0].Surface, x, y, width, height, centerX, centerY, angle,
                             Transparent ? render::Keying::SkipColorKey : render::Keying::Opaque);
}

void TPictureCollectionItem::Restore(DisplayState display)
{
    if (Picture.Empty())
        return;
    // An item added after the initialised report missed Initialize; the first rebuild under an
    // initialised display marks it loaded instead.
    if (!initialized_ && display == DisplayState::Initialized)
        initialized_ = true;
    if (!initialized_)
        return;

    // The pattern points into the old buffer, so it goes first; if making the new buffer throws,
    // the item is left with neither and its draws do nothing.
    patterns_.clear();
    surface_.reset();
    // SystemMemory or not, every surface here lives in main memory.
    std::unique_ptr<TDirectDrawSurface> surface = TryMakeSurface(Picture.Width(), Picture.Height());
    if (!surface)
        throw EDirectDrawSurfaceError("Surface cannot be made",
                                      NoMemoryFor(Picture.Width(), Picture.Height()));
    render::CopyConverted(Picture.Graphic(), *surface);
    surface->SetColorKey(render::ColorToRgb565(TransparentColor));
    surface_ = std::move(surface);
    // The buffer is owned before the pattern takes its raw pointer; the pattern spans the whole
    // buffer, whatever PatternWidth and PatternHeight hold.
    patterns_.push_back({0, 0, surface_->Width(), surface_->Height(), surface_.get()});
}

void TPictureCollectionItem::Finalize()
{
    patterns_.clear();
    surface_.reset();
    // With the flag false, later rebuilds do nothing until the display reports initialised again.
    initialized_ = false;
}

// ---------------------------------------------------------- the collection

namespace {

// Folds only ASCII A to Z; every other byte, including those above 127, compares as it is.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// Orders by folded bytes, as unsigned, then by length: "Ship" sorts before "ship2" because the
// first four match and 4 < 5, while "SHIP" and "ship" are neither less, so the map holds them as
// one key.
bool TPictureCollection::NoCaseLess::operator()(std::string_view a, std::string_view b) const
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(Fold(a[i]));
        const auto cb = static_cast<unsigned char>(Fold(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

void TPictureCollection::Reindex()
{
    index_.clear();
    // Rebuilt from scratch because Delete shifts every later position down by one and a rename
    // changes a key.
    for (std::size_t i = 0; i < items_.size(); ++i)
        index_.emplace(items_[i]->Name(), static_cast<int>(i)); // the first of a name wins
}

TPictureCollectionItem& TPictureCollection::Add()
{
    // Items live behind unique_ptr, so references handed out by Add and ImageByName survive the
    // vector growing.
    items_.push_back(std::make_unique<TPictureCollectionItem>(*this));
    Reindex();
    return *items_.back();
}

void TPictureCollection::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TPictureCollection::Delete: index out of range");
    items_.erase(items_.begin() + index);
    Reindex();
}

int TPictureCollection::IndexOf(std::string_view name) const
{
    // The comparator's is_transparent lets find take the string_view without building a
    // std::string.
    const auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
}

TPictureCollectionItem& TPictureCollection::ImageByName(std::string_view name)
{
    const int index = IndexOf(name);
    if (index < 0)
        throw EPictureCollectionError("Image '" + std::string(name) + "' not found");
    return *items_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------- the image list

void TDXImageList::DXDrawInitialized()
{
    // Kept for DXDrawSurfacesReady, which hands it to each Restore so items added after this
    // report still get loaded.
    display_ = DisplayState::Initialized;
    for (int i = 0; i < Items.Count(); ++i)
        Items[i].Initialize();
}

void TDXImageList::DXDrawSurfacesReady()
{
    // If a Restore throws, the items after it keep whatever buffers and state they had.
    for (int i = 0; i < Items.Count(); ++i)
        Items[i].Restore(display_);
}

void TDXImageList::DXDrawFinalizing()
{
    for (int i = 0; i < Items.Count(); ++i)
        Items[i].Finalize();
    display_ = DisplayState::NotInitialized;
}
