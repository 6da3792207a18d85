// The display-mode choice and the derivation of the active options.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/DisplayModes.h"

namespace {

using platform::DisplayMode;

// One row of the choice table: Available is both the list handed to the chooser and the set the
// try callback accepts, and Tried is the exact order in which the chooser offered modes to that
// callback.
struct ModeCase {
    const char* Name;
    DisplayMode Requested;
    std::vector<DisplayMode> Available;
    std::optional<DisplayMode> Expected;
    std::vector<DisplayMode> Tried;
};

// The rows show the search order: the requested mode first, then the smallest listed mode of the
// same ratio and bit count that is at least as large, then the smallest larger one of any ratio,
// ordered by width before height.
TEST(ChooseDisplayMode, Table)
{
    // 800x600 is 4:3, so 1024x768 and 1152x864 share its ratio; 1280x720 does not.
    const DisplayMode want{800, 600, 16};
    // Requests with a zero width, a negative height or a bit count of 15 or 0 offer nothing to the
    // callback, while 32 bits is tried like 16.
    const ModeCase cases[] = {
        {"requested offered", want, {{640, 480, 16}, {800, 600, 16}, {1024, 768, 16}}, want, {want}},
        {"only 1024x768 of the 4:3 sizes",
         want,
         {{1280, 720, 16}, {1024, 768, 32}, {1024, 768, 16}, {640, 480, 16}, {1152, 864, 16}},
         DisplayMode{1024, 768, 16},
         {want, {1024, 768, 16}}},
        {"no 4:3 size but a larger one",
         want,
         {{1920, 1080, 16}, {1280, 720, 16}, {1280, 720, 32}, {640, 480, 16}},
         DisplayMode{1280, 720, 16},
         {want, {1280, 720, 16}}},
        {"the smallest larger one wins by width first",
         want,
         {{1280, 800, 16}, {1280, 720, 16}, {1024, 1024, 16}},
         DisplayMode{1024, 1024, 16},
         {want, {1024, 1024, 16}}},
        {"nothing large enough at that bit count",
         want,
         {{640, 480, 16}, {800, 600, 32}, {1024, 768, 24}, {800, 480, 16}},
         std::nullopt,
         {want}},
        {"no modes at all", want, {}, std::nullopt, {want}},
        {"zero width", {0, 600, 16}, {{800, 600, 16}}, std::nullopt, {}},
        {"negative height", {800, -1, 16}, {{800, 600, 16}}, std::nullopt, {}},
        {"bit count 15", {800, 600, 15}, {{800, 600, 15}}, std::nullopt, {}},
        {"bit count 0", {800, 600, 0}, {{800, 600, 16}}, std::nullopt, {}},
        {"bit count 32 offered",
         {800, 600, 32},
         {{800, 600, 32}},
         DisplayMode{800, 600, 32},
         {{800, 600, 32}}},
    };
    for (const ModeCase& c : cases) {
        std::vector<DisplayMode> tried;
        // The callback records each offer and accepts only listed modes, so a refused request
        // leads to the substitute search rather than to success.
        const auto set = display::ChooseDisplayMode({c.Requested}, c.Available, [&](const DisplayMode& m) {
            tried.push_back(m);
            return std::find(c.Available.begin(), c.Available.end(), m) != c.Available.end();
        });
        EXPECT_EQ(set, c.Expected) << c.Name;
        // Comparing the offers catches a chooser that finds the right mode but also tries modes it
        // should have skipped.
        EXPECT_EQ(tried, c.Tried) << c.Name;
    }
}

TEST(ChooseDisplayMode, OnlyTheFirstQualifyingSubstituteIsTried)
{
    // The device lists 1024x768 but refuses it: the ratio pass and the open
    // pass both pick it, and nothing after it is tried.
    const std::vector<DisplayMode> listed{{1024, 768, 16}, {1280, 960, 16}, {1600, 900, 16}};
    std::vector<DisplayMode> tried;
    const auto set = display::ChooseDisplayMode({{800, 600, 16}}, listed, [&](const DisplayMode& m) {
        tried.push_back(m);
        // Refusing everything shows how many offers each pass makes: one, since 1280x960 is also
        // 4:3 and larger yet never offered.
        return false;
    });
    EXPECT_FALSE(set);
    // The requested mode, the ratio pass's pick and the open pass's pick, in that order; the
    // repeat shows the passes do not remember each other's offers.
    EXPECT_EQ(tried, (std::vector<DisplayMode>{{800, 600, 16}, {1024, 768, 16}, {1024, 768, 16}}));
}

TEST(ChooseDisplayMode, LooseRules)
{
    const std::vector<DisplayMode> listed{{1024, 768, 32}, {800, 600, 32}, {1280, 720, 16}};
    const auto accept = [&](const DisplayMode& m) {
        return std::find(listed.begin(), listed.end(), m) != listed.end();
    };
    // Each request changes one rule against the same list, which has no 800x600 at 16 bits.
    display::DisplayModeRequest anyBits{{800, 600, 16}};
    anyBits.FixedBitCount = false;
    // 800x600 at 32 bits wins over 1024x768 at 32 bits even though that is listed first: the size
    // still decides, only the bit count is free.
    EXPECT_EQ(display::ChooseDisplayMode(anyBits, listed, accept), (DisplayMode{800, 600, 32}));

    display::DisplayModeRequest anyRatio{{800, 600, 16}};
    anyRatio.FixedRatio = false;
    EXPECT_EQ(display::ChooseDisplayMode(anyRatio, listed, accept), (DisplayMode{1280, 720, 16}));

    display::DisplayModeRequest exactSize{{800, 600, 16}};
    exactSize.FixedSize = true;
    // With the size fixed, 1280x720 no longer counts, so nothing qualifies.
    EXPECT_EQ(display::ChooseDisplayMode(exactSize, listed, accept), std::nullopt);
}

TEST(DeriveActiveOptions, TheProgramsTwoMoments)
{
    // Without doFullScreen and do3D, doAllowReboot and the three 3-D members cannot stay active.
    const TDXDrawOptions stored{doAllowReboot,  doWaitVBlank, doCenter,
                                doDirectX7Mode, doHardware,   doSelectDriver};
    const TDXDrawOptions loaded = display::DeriveActiveOptions(stored, {}, DisplayState::NotInitialized);
    EXPECT_EQ(loaded, (TDXDrawOptions{doWaitVBlank, doCenter}));

    // Adding doFullScreen to the stored set brings doAllowReboot back, even though loaded lacks
    // it: before initialisation the earlier active set holds nothing back.
    const TDXDrawOptions activated = display::DeriveActiveOptions(stored + TDXDrawOptions{doFullScreen},
                                                                  loaded, DisplayState::NotInitialized);
    EXPECT_EQ(activated, (TDXDrawOptions{doFullScreen, doAllowReboot, doWaitVBlank, doCenter}));
}

TEST(DeriveActiveOptions, DroppingRules)
{
    struct Case {
        const char* Name;
        TDXDrawOptions Requested;
        TDXDrawOptions Active;
    };
    const Case cases[] = {
        {"full-screen members need doFullScreen",
         {doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip, doStretch},
         {doStretch}},
        {"with doFullScreen they stay",
         {doFullScreen, doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip},
         {doFullScreen, doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip}},
        {"doSystemMemory drops doFlip",
         {doFullScreen, doSystemMemory, doFlip},
         {doFullScreen, doSystemMemory}},
        {"3-D members need do3D",
         {doDirectX7Mode, doRetainedMode, doHardware, doSelectDriver, doZBuffer},
         {}},
        {"with do3D: doDirectX7Mode drops doRetainedMode, doHardware always goes",
         {do3D, doDirectX7Mode, doRetainedMode, doHardware, doSelectDriver, doZBuffer},
         {do3D, doDirectX7Mode, doSelectDriver, doZBuffer}},
        {"do3D without doDirectX7Mode keeps doRetainedMode", {do3D, doRetainedMode}, {do3D, doRetainedMode}},
    };
    // Each row starts from an empty active set before initialisation, so only the requested set
    // decides.
    for (const Case& c : cases)
        EXPECT_EQ(display::DeriveActiveOptions(c.Requested, {}, DisplayState::NotInitialized), c.Active)
            << c.Name;
}

TEST(DeriveActiveOptions, WhileInitialisedOnlyThePresentMembersFollow)
{
    const TDXDrawOptions active{doFullScreen, doAllowReboot, doWaitVBlank, doCenter};
    // Full screen dropped, stretch added, vblank wait and centring dropped.
    const TDXDrawOptions requested{doAllowReboot, doStretch, do3D};
    // doFullScreen stays active though no longer requested, so doAllowReboot keeps its reason to
    // stay; do3D, though requested, is not added; doStretch is added and the vblank wait and
    // centring go.
    EXPECT_EQ(display::DeriveActiveOptions(requested, active, DisplayState::Initialized),
              (TDXDrawOptions{doFullScreen, doAllowReboot, doStretch}));
}

} // namespace
