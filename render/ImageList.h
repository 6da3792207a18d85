#pragma once
// The image set: the image list component TDXImageList, its ordered list of
// named images TPictureCollection and the images TPictureCollectionItem. The
// form makes DXImageList1, fills it with its stored images and registers it
// with its display; the display's notifications load, rebuild and release the
// images' pixel buffers; the tick looks images up by name and draws them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Classes.h"
#include "base/DXDrawListener.h"
#include "render/DirectDrawSurface.h"
#include "render/StoredPicture.h"

class TDXDraw;
class TPictureCollection;

// One image: its stored settings, its picture, and while loaded its single
// pattern with the pattern's pixel buffer. Made by TPictureCollection::Add.
class TPictureCollectionItem {
public:
    // A rectangular part of the pixel buffer that the draws copy from.
    struct TPattern {
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        TDirectDrawSurface* Surface = nullptr;
    };

    explicit TPictureCollectionItem(TPictureCollection& collection) : collection_(&collection) {}
    TPictureCollectionItem(const TPictureCollectionItem&) = delete;
    TPictureCollectionItem& operator=(const TPictureCollectionItem&) = delete;

    // ---- stored settings, in their stored order ----
    const std::string& Name() const { return name_; }
    // Renames the item; the collection's index by name follows.
    void SetName(std::string name);
    int PatternHeight = 0; // 0: the picture's height
    int PatternWidth = 0;  // 0: the picture's width
    TPicture Picture;
    int SkipHeight = 0;
    int SkipWidth = 0;
    bool SystemMemory = false;
    // Draws leave the destination alone where the image has the key value.
    bool Transparent = true;
    TColor TransparentColor = clWhite;

    // PatternWidth / PatternHeight when above 0, else the picture's; known
    // whether loaded or not.
    int Width() const { return PatternWidth > 0 ? PatternWidth : Picture.Width(); }
    int Height() const { return PatternHeight > 0 ? PatternHeight : Picture.Height(); }

    // The loaded flag: the draws do nothing while it is false.
    bool Initialized() const { return initialized_; }
    // 0 until the first rebuild, then 1.
    int PatternCount() const { return static_cast<int>(patterns_.size()); }
    // Pattern index (only 0 exists once rebuilt).
    const TPattern& Pattern(int index) const { return patterns_.at(static_cast<std::size_t>(index)); }
    // The pixel buffer; nullptr until the first rebuild and after a release.
    const TDirectDrawSurface* Surface() const { return surface_.get(); }

    // The plain and the rotated draw of pattern patternIndex onto dest (see
    // render/Draw.h); with Transparent the key value is skipped. Nothing
    // happens while not loaded, before the first rebuild, or for any pattern
    // index but 0.
    void Draw(TDirectDrawSurface& dest, int x, int y, int patternIndex) const;
    void DrawRotated(TDirectDrawSurface& dest, int x, int y, int width, int height, int patternIndex,
                     double centerX, double centerY, int angle) const;

    // ---- called by TDXImageList on the display's reports ----
    // The display has been initialised: the item is loaded, still without a
    // pattern.
    void Initialize() { initialized_ = true; }
    // The display's surfaces have been made or restored: the pixel buffer is
    // made again from the picture, converted to 16 bits, its colour key set to
    // TransparentColor converted alike, and pattern 0 covers all of it. An item
    // without a picture is left alone. Throws EDirectDrawSurfaceError "Surface
    // cannot be made" when no buffer can be had.
    void Restore(DisplayState display);
    // The display is being finalised: pattern and buffer go, not loaded.
    void Finalize();

private:
    TPictureCollection* collection_;
    std::string name_;
    bool initialized_ = false;
    std::vector<TPattern> patterns_;
    std::unique_ptr<TDirectDrawSurface> surface_;
};

// The list of an image list's images, in order, with an index by name.
class TPictureCollection {
public:
    TPictureCollection() = default;
    TPictureCollection(const TPictureCollection&) = delete;
    TPictureCollection& operator=(const TPictureCollection&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TPictureCollectionItem& operator[](int index) { return *items_.at(static_cast<std::size_t>(index)); }
    const TPictureCollectionItem& operator[](int index) const
    {
        return *items_.at(static_cast<std::size_t>(index));
    }

    // Appends an item without a name or picture, with the default settings.
    TPictureCollectionItem& Add();
    // Removes the item at index (out of range: std::out_of_range).
    void Delete(int index);

    // The index of the first item whose Name matches name without regard to
    // ASCII case, or -1.
    int IndexOf(std::string_view name) const;
    // The item of that name, without regard to case; throws
    // EPictureCollectionError "Image '<name>' not found", name as given.
    // Called by the tick several times per frame.
    TPictureCollectionItem& ImageByName(std::string_view name);

private:
    friend class TPictureCollectionItem;
    struct NoCaseLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    void Reindex();

    std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
    std::map<std::string, int, NoCaseLess> index_;
};

// The image list component. The form sets DXDraw and registers the list with
// that display (TDXDraw::AddListener), whose reports arrive as the three
// IDXDrawListener calls; tests may make them directly.
class TDXImageList : public IDXDrawListener {
public:
    // The display whose reports the list follows. Not owned; never touched
    // by the list itself.
    TDXDraw* DXDraw = nullptr;
    TPictureCollection Items;

    // The display has been initialised: every item is marked loaded.
    void DXDrawInitialized() override;
    // The display's surfaces are made or restored: every item rebuilds its
    // buffer, in list order. A failure stops the pass and propagates.
    void DXDrawSurfacesReady() override;
    // The display is being finalised: every item releases its buffer and is
    // no longer loaded.
    void DXDrawFinalizing() override;

private:
    DisplayState display_ = DisplayState::NotInitialized;
};
