#include "Unit1Stored.h"

#include "assets/Pictures.h"

namespace {

// The form's stored bytes. Rows past inButton9 hold no key and are left to the
// zero fill.
constexpr std::uint8_t StoredBytes[input::StoredKeyAssignsSize] = {
    // inUp: K, Up, keypad 8
    0x4B, 0, 0, 0, 0x26, 0, 0, 0, 0x68, 0, 0, 0,
    // inDown: J, Down, keypad 2
    0x4A, 0, 0, 0, 0x28, 0, 0, 0, 0x62, 0, 0, 0,
    // inLeft: H, Left, keypad 4
    0x48, 0, 0, 0, 0x25, 0, 0, 0, 0x64, 0, 0, 0,
    // inRight: L, Right, keypad 6
    0x4C, 0, 0, 0, 0x27, 0, 0, 0, 0x66, 0, 0, 0,
    // inButton1: Z, Space
    0x5A, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0,
    // inButton2: X, Enter
    0x58, 0, 0, 0, 0x0D, 0, 0, 0, 0, 0, 0, 0,
    // inButton3 ... inButton8: none
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // inButton9: F2
    0x71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

} // namespace

void LoadForm1Images(TDXImageList& list)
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

input::StoredKeyAssigns Form1KeyAssigns() { return input::StoredKeyAssigns(StoredBytes); }
