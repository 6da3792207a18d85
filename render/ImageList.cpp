#include "render/ImageList.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "assets/Pictures.h"
#include "base/Exception.h"
#include "render/ColorConversion.h"
#include "render/Draw.h"

// ---------------------------------------------------------------- the item

void TPictureCollectionItem::SetName(std::string name)
{
    name_ = std::move(name);
    collection_->Reindex();
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int patternIndex) const
{
    if (!initialized_ || patternIndex != 0 || patterns_.empty())
        return;
    render::DrawImage(dest, *patterns_[0].Surface, x, y,
                      Transparent ? render::Keying::SkipColorKey : render::Keying::Opaque);
}

void TPictureCollectionItem::DrawRotated(TDirectDrawSurface& dest, int x, int y, int width,
                                         int height, int patternIndex, double centerX,
                                         double centerY, int angle) const
{
    if (!initialized_ || patternIndex != 0 || patterns_.empty())
        return;
    render::DrawImageRotated(dest, *patterns_[0].Surface, x, y, width, height, centerX, centerY,
                             angle,
                             Transparent ? render::Keying::SkipColorKey : render::Keying::Opaque);
}

void TPictureCollectionItem::Restore(TDisplayState display)
{
    if (Picture.Empty())
        return;
    if (!initialized_ && display == TDisplayState::Initialized)
        initialized_ = true;
    if (!initialized_)
        return;

    patterns_.clear();
    surface_.reset();
    // SystemMemory or not, every surface here lives in main memory.
    std::unique_ptr<TDirectDrawSurface> surface;
    try {
        surface = std::make_unique<TDirectDrawSurface>(Picture.Width(), Picture.Height());
    } catch (const std::bad_alloc&) {
        throw EDirectDrawSurfaceError("Surface cannot be made");
    } catch (const std::length_error&) {
        throw EDirectDrawSurfaceError("Surface cannot be made");
    }
    render::CopyConverted(Picture.Graphic(), *surface);
    surface->SetColorKey(render::ColorToRgb565(TransparentColor));
    surface_ = std::move(surface);
    patterns_.push_back({0, 0, surface_->Width(), surface_->Height(), surface_.get()});
}

void TPictureCollectionItem::Finalize()
{
    patterns_.clear();
    surface_.reset();
    initialized_ = false;
}

// ---------------------------------------------------------- the collection

namespace {

char Fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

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
    for (std::size_t i = 0; i < items_.size(); ++i)
        index_.emplace(items_[i]->Name(), static_cast<int>(i)); // the first of a name wins
}

TPictureCollectionItem& TPictureCollection::Add()
{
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
    display_ = TDisplayState::Initialized;
    for (int i = 0; i < Items.Count(); ++i)
        Items[i].Initialize();
}

void TDXImageList::DXDrawSurfacesReady()
{
    for (int i = 0; i < Items.Count(); ++i)
        Items[i].Restore(display_);
}

void TDXImageList::DXDrawFinalizing()
{
    for (int i = 0; i < Items.Count(); ++i)
        Items[i].Finalize();
    display_ = TDisplayState::NotInitialized;
}

// --------------------------------------------------------- the seven images

void LoadBuiltInImages(TDXImageList& list)
{
    struct Stored {
        const char* Name;
        assets::Picture Picture;
        bool Transparent;
        TColor TransparentColor;
    };
    static constexpr Stored images[] = {
        {"t1", assets::Picture::t1, true, clWhite},
        {"t2", assets::Picture::t2, true, clWhite},
        {"t3", assets::Picture::t3, true, clWhite},
        {"t4", assets::Picture::t4, true, clWhite},
        {"t5", assets::Picture::t5, true, clWhite},
        {"t6", assets::Picture::t6, true, clWhite},
        // The field's own base colour; never applied, the field is opaque.
        {"back", assets::Picture::back, false, 0x0050A7AF},
    };
    for (const Stored& stored : images) {
        TPictureCollectionItem& item = list.Items.Add();
        item.SetName(stored.Name);
        item.PatternHeight = 0;
        item.PatternWidth = 0;
        item.Picture.LoadFromStored(assets::StoredPicture(stored.Picture));
        item.SkipHeight = 0;
        item.SkipWidth = 0;
        item.SystemMemory = true;
        item.Transparent = stored.Transparent;
        item.TransparentColor = stored.TransparentColor;
    }
}
