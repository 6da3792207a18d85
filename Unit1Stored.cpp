#include "Unit1Stored.h"

#include "assets/Pictures.h"
#include "platform/VirtualKeys.h"

namespace {

namespace vk = platform::vk;

// The form's stored bytes. Rows past inButton9 hold no key and are left to the
// zero fill.
// clang-format off
constexpr std::uint8_t StoredBytes[input::StoredKeyAssignsSize] = {
    // inUp
    vk::K, 0, 0, 0, vk::Up, 0, 0, 0, vk::Numpad8, 0, 0, 0,
    // inDown
    vk::J, 0, 0, 0, vk::Down, 0, 0, 0, vk::Numpad2, 0, 0, 0,
    // inLeft
    vk::H, 0, 0, 0, vk::Left, 0, 0, 0, vk::Numpad4, 0, 0, 0,
    // inRight
    vk::L, 0, 0, 0, vk::Right, 0, 0, 0, vk::Numpad6, 0, 0, 0,
    // inButton1
    vk::Z, 0, 0, 0, vk::Space, 0, 0, 0, 0, 0, 0, 0,
    // inButton2
    vk::X, 0, 0, 0, vk::Return, 0, 0, 0, 0, 0, 0, 0,
    // inButton3 ... inButton8: none
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // inButton9
    vk::F2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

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
