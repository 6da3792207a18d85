// The image list: its seven built-in items, lookup by name, the display's
// three notifications, the 16-bit buffers and the draws that rely on them.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Unit1Stored.h"
#include "assets/Pictures.h"
#include "base/Exception.h"
#include "render/ColorConversion.h"
#include "render/ImageList.h"

namespace {

// Fill colour for destinations; pixels still equal to it were never drawn.
constexpr std::uint16_t Clear = 0x1234;

class ImageListTest : public ::testing::Test {
protected:
    // Every test starts from the seven items loaded into the list, with no display reported yet.
    ImageListTest() { LoadForm1Images(list); }

    // The display's reports, as the display sends them when it initialises.
    void Initialise()
    {
        // Initialised first, then surfaces ready; the later tests show that only this order loads
        // the items and builds their buffers.
        list.DXDrawInitialized();
        list.DXDrawSurfacesReady();
    }

    static std::vector<std::uint16_t> PixelsOf(const TDirectDrawSurface& s)
    {
        // Copies the whole buffer into a vector, so two surfaces, or a surface and a fill, can be
        // compared in one EXPECT_EQ.
        return {s.Pixels(), s.Pixels() + static_cast<std::size_t>(s.Width()) * s.Height()};
    }

    TDXImageList list;
};

TEST_F(ImageListTest, HoldsTheSevenImagesInOrderWithTheirSettings)
{
    ASSERT_EQ(list.Items.Count(), 7);
    const char* names[] = {"t1", "t2", "t3", "t4", "t5", "t6", "back"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[i]);
        const TPictureCollectionItem& item = list.Items[i];
        EXPECT_EQ(item.Name(), names[i]);
        EXPECT_EQ(item.PatternWidth, 0);
        EXPECT_EQ(item.PatternHeight, 0);
        EXPECT_EQ(item.SkipWidth, 0);
        EXPECT_EQ(item.SkipHeight, 0);
        EXPECT_TRUE(item.SystemMemory);
        // Only the six tank frames, t1 to t6, are transparent and keyed on white; back has a
        // different transparent colour, but its Transparent is false.
        EXPECT_EQ(item.Transparent, i < 6);
        EXPECT_EQ(item.TransparentColor, i < 6 ? clWhite : 0x0050A7AFu);
        EXPECT_FALSE(item.Picture.Empty());
    }
    EXPECT_EQ(list.DXDraw, nullptr);
}

TEST_F(ImageListTest, ImageByNameIgnoresCaseAndGivesTheSizeLoadedOrNot)
{
    struct Case {
        const char* name;
        int index, width, height;
    };
    const Case cases[] = {{"back", 6, 800, 600}, {"t4", 3, 41, 46},     {"T1", 0, 41, 46},
                          {"Back", 6, 800, 600}, {"BACK", 6, 800, 600}, {"t6", 5, 41, 46}};
    // Runs the lookups twice, before and after Initialise, so width and height must be the same
    // whether or not the pictures are loaded into buffers.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TPictureCollectionItem& item = list.Items.ImageByName(c.name);
            EXPECT_EQ(&item, &list.Items[c.index]);
            EXPECT_EQ(item.Width(), c.width);
            EXPECT_EQ(item.Height(), c.height);
        }
        Initialise(); // and again once loaded
    }
}

TEST_F(ImageListTest, UnknownNameRaisesWithTheNameAsGiven)
{
    for (const std::string name : {"t7", "", "T7", "t1 ", "backs"}) {
        SCOPED_TRACE(name);
        try {
            list.Items.ImageByName(name);
            ADD_FAILURE() << "found";
        } catch (const EPictureCollectionError& e) {
            // The message quotes the name exactly as passed, including its case and any trailing
            // space, and an empty name raises too.
            EXPECT_EQ(e.Message(), "Image '" + name + "' not found");
        }
    }
    EXPECT_EQ(list.Items.IndexOf("t7"), -1);
}

TEST_F(ImageListTest, IndexFollowsRenamingAndRemoval)
{
    list.Items[6].SetName("Field");
    EXPECT_EQ(list.Items.IndexOf("back"), -1);
    EXPECT_EQ(list.Items.IndexOf("FIELD"), 6);
    // Deleting item 0 shifts every later index down by one, so back, now named Field, moves from 6
    // to 5.
    list.Items.Delete(0);
    EXPECT_EQ(list.Items.Count(), 6);
    EXPECT_EQ(list.Items.IndexOf("t1"), -1);
    EXPECT_EQ(list.Items.IndexOf("t2"), 0);
    EXPECT_EQ(list.Items.IndexOf("field"), 5);
    TPictureCollectionItem& added = list.Items.Add();
    // IndexOf returns the first match, so the new item at index 6 is only found once the old t2 is
    // deleted, and it is then at index 5.
    added.SetName("t2"); // a second t2: the first one keeps the name
    EXPECT_EQ(list.Items.IndexOf("t2"), 0);
    list.Items.Delete(0);
    EXPECT_EQ(list.Items.IndexOf("t2"), 5);
    // Six items remain, so index 6 is past the end.
    EXPECT_THROW(list.Items.Delete(6), std::out_of_range);
}

TEST_F(ImageListTest, NothingIsLoadedOrDrawnBeforeTheDisplayInitialises)
{
    TDirectDrawSurface dest(800, 600);
    dest.Fill(Clear);
    // Surfaces reported without an initialised display load nothing either.
    list.DXDrawSurfacesReady();
    for (int i = 0; i < 7; ++i) {
        TPictureCollectionItem& item = list.Items[i];
        EXPECT_FALSE(item.Initialized());
        // With no buffers, Draw and DrawRotated are expected to be silent no-ops, and the
        // destination stays all Clear.
        EXPECT_EQ(item.PatternCount(), 0);
        EXPECT_EQ(item.Surface(), nullptr);
        EXPECT_NO_THROW(item.Draw(dest, 0, 0, 0));
        // The arguments after the size are pattern 0, centre 0.5, 0.5, and heading 3.
        EXPECT_NO_THROW(item.DrawRotated(dest, 400, 300, item.Width(), item.Height(), 0, 0.5, 0.5, 3));
    }
    EXPECT_EQ(PixelsOf(dest), std::vector<std::uint16_t>(800 * 600, Clear));

    // Initialised but not yet rebuilt: loaded, still no pattern, still no draw.
    list.DXDrawInitialized();
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(list.Items[i].Initialized());
        EXPECT_EQ(list.Items[i].PatternCount(), 0);
        list.Items[i].Draw(dest, 0, 0, 0);
    }
    EXPECT_EQ(PixelsOf(dest), std::vector<std::uint16_t>(800 * 600, Clear));
}

TEST_F(ImageListTest, RebuildMakesOneConvertedBufferPerItemWithItsKey)
{
    Initialise();
    for (int i = 0; i < 7; ++i) {
        const TPictureCollectionItem& item = list.Items[i];
        SCOPED_TRACE(item.Name());
        ASSERT_EQ(item.PatternCount(), 1);
        const auto& pattern = item.Pattern(0);
        const TDirectDrawSurface* s = item.Surface();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(pattern.Surface, s);
        EXPECT_EQ(pattern.Left, 0);
        // Each item's single pattern spans its whole buffer, from (0, 0) to its width and height.
        EXPECT_EQ(pattern.Top, 0);
        EXPECT_EQ(pattern.Right, item.Width());
        EXPECT_EQ(pattern.Bottom, item.Height());
        EXPECT_EQ(s->Width(), item.Width());
        EXPECT_EQ(s->Height(), item.Height());
        EXPECT_TRUE(s->HasColorKey());
        // Tanks are keyed on white, 0xFFFF; the field's key is its transparent colour 0x0050A7AF
        // converted, that is red 175, green 167 and blue 80.
        EXPECT_EQ(s->ColorKey(), i < 6 ? 0xFFFF : render::Rgb565(175, 167, 80));
        const TDIB& dib = item.Picture.Graphic();
        int keyed = 0;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x) {
                ASSERT_EQ(s->Row(y)[x], render::ColorToRgb565(dib.Pixel(x, y))) << x << "," << y;
                // Counts the pixels equal to the key: 676 of a tank's 41 * 46 = 1886 and 441398 of
                // the field's 800 * 600 = 480000 are expected.
                keyed += s->Row(y)[x] == s->ColorKey();
            }
        // The tank's white ground and nothing else; the field's base colour.
        EXPECT_EQ(keyed, i < 6 ? 676 : 441398);
    }
}

TEST_F(ImageListTest, RestoreRebuildsEveryBufferAsBeforeAndFinalisingReleasesThem)
{
    Initialise();
    std::vector<std::vector<std::uint16_t>> before;
    for (int i = 0; i < 7; ++i)
        before.push_back(PixelsOf(*list.Items[i].Surface()));

    // A second surfaces-ready report while initialised rebuilds every buffer, and the contents and
    // pattern links must match the first build.
    list.DXDrawSurfacesReady(); // lost surfaces restored
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(list.Items[i].Name());
        ASSERT_EQ(list.Items[i].PatternCount(), 1);
        EXPECT_EQ(PixelsOf(*list.Items[i].Surface()), before[i]);
        EXPECT_EQ(list.Items[i].Pattern(0).Surface, list.Items[i].Surface());
    }

    // Finalising drops the buffers and patterns but keeps the pictures, so width and height are
    // still reported.
    list.DXDrawFinalizing();
    TDirectDrawSurface dest(800, 600);
    dest.Fill(Clear);
    for (int i = 0; i < 7; ++i) {
        TPictureCollectionItem& item = list.Items[i];
        EXPECT_FALSE(item.Initialized());
        EXPECT_EQ(item.PatternCount(), 0);
        EXPECT_EQ(item.Surface(), nullptr);
        EXPECT_EQ(item.Width(), i < 6 ? 41 : 800);
        item.Draw(dest, 0, 0, 0);
    }
    EXPECT_EQ(PixelsOf(dest), std::vector<std::uint16_t>(800 * 600, Clear));

    // A second initialised period loads them all again.
    Initialise();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(PixelsOf(*list.Items[i].Surface()), before[i]);
}

TEST_F(ImageListTest, FieldCoversEveryPixelAndTankFramesLeaveTheirWhiteOut)
{
    Initialise();
    TDirectDrawSurface dest(800, 600);
    dest.Fill(0);
    const TPictureCollectionItem& back = list.Items.ImageByName("back");
    back.Draw(dest, 0, 0, 0);
    // Opaque although its key is its own base colour.
    EXPECT_EQ(PixelsOf(dest), PixelsOf(*back.Surface()));
    // The destination started at 0, so any 0 left would mean either a pixel the field draw missed
    // or a field pixel of value 0.
    for (std::uint16_t p : PixelsOf(dest))
        ASSERT_NE(p, 0);

    for (int i = 0; i < 6; ++i) {
        const TPictureCollectionItem& tank = list.Items[i];
        SCOPED_TRACE(tank.Name());
        TDirectDrawSurface small(41, 46);
        small.Fill(Clear);
        tank.Draw(small, 0, 0, 0);
        int kept = 0;
        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 41; ++x) {
                const std::uint16_t p = small.Row(y)[x];
                if (p == Clear)
                    ++kept;
                else
                    EXPECT_EQ(p, tank.Surface()->Row(y)[x]);
            }
        // Exactly the 676 white pixels are left Clear, and every other pixel matches the buffer.
        EXPECT_EQ(kept, 676);

        // The rotated draw at heading 0 puts the same pixels around the centre.
        TDirectDrawSurface turned(41, 46);
        turned.Fill(Clear);
        // A centre of (20, 23) with size 41x46 puts the frame's top-left at (0, 0), 20 columns
        // left of and 23 rows above the centre.
        tank.DrawRotated(turned, 20, 23, 41, 46, 0, 0.5, 0.5, 0);
        EXPECT_EQ(PixelsOf(turned), PixelsOf(small));
    }
}

TEST_F(ImageListTest, DrawsOfAnyPatternButZeroDoNothing)
{
    Initialise();
    TDirectDrawSurface dest(800, 600);
    dest.Fill(Clear);
    for (int i = 0; i < 7; ++i)
        for (int pattern : {1, -1, 7}) {
            list.Items[i].Draw(dest, 0, 0, pattern);
            list.Items[i].DrawRotated(dest, 400, 300, list.Items[i].Width(), list.Items[i].Height(), pattern,
                                      0.5, 0.5, 0);
        }
    EXPECT_EQ(PixelsOf(dest), std::vector<std::uint16_t>(800 * 600, Clear));
}

TEST_F(ImageListTest, ItemWithoutPictureIsLeftAlone)
{
    // An added item with no picture gets no pattern and zero width from the rebuild, and the
    // built-in items are still rebuilt.
    TPictureCollectionItem& empty = list.Items.Add();
    empty.SetName("none");
    Initialise();
    EXPECT_EQ(empty.PatternCount(), 0);
    EXPECT_EQ(empty.Width(), 0);
    TDirectDrawSurface dest(4, 4);
    dest.Fill(Clear);
    empty.Draw(dest, 0, 0, 0);
    EXPECT_EQ(PixelsOf(dest), std::vector<std::uint16_t>(16, Clear));
    EXPECT_EQ(list.Items[6].PatternCount(), 1);
}

TEST(ColorConversion, KeepsTheTopFiveSixFiveBits)
{
    struct Case {
        TColor color; // $00BBGGRR
        std::uint16_t pixel;
    };
    const Case cases[] = {
        {0xFFFFFF, 0xFFFF},   {0x000000, 0x0000}, {0x0000FF, 0xF800}, {0x00FF00, 0x07E0},
        {0xFF0000, 0x001F},   {0x070307, 0x0000}, {0x080408, 0x0821}, {0x0050A7AF, 0xAD2A},
        {0xA2A2A2, 0xA514},   // 162, the brightest channel of any tank pixel
        {0xFF030303, 0x0000}, // the top byte is not looked at
    };
    for (const Case& c : cases) {
        EXPECT_EQ(render::ColorToRgb565(c.color), c.pixel) << std::hex << c.color;
        // Rgb565 takes red, green and blue separately, and splitting the $00BBGGRR colour must
        // give the same pixel. For 0x080408, the shifts 8 >> 3, 4 >> 2 and 8 >> 3 each give 1, so
        // the pixel is 0x0800 | 0x0020 | 0x0001 = 0x0821.
        EXPECT_EQ(render::Rgb565(c.color & 0xFF, (c.color >> 8) & 0xFF, (c.color >> 16) & 0xFF), c.pixel);
    }
}

} // namespace
