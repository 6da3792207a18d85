// The choice of presenter and the renderer-string classifier: plain functions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/present/PresenterChoice.h"
#include "platform/present/tests/TableProbe.h"

namespace {

using platform::present::ChoosePresenter;
using platform::present::IsSoftwareRasteriser;
using platform::present::PresenterClass;
using platform::present::RendererStrings;

TEST(PresenterChoice, RendererStringsOfSoftwareRasterisersAndOfHardware)
{
    struct Case {
        const char* Renderer;
        const char* Vendor;
        bool Software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", true},
        {"softpipe", "Mesa/X.org", true},
        {"Mesa X11 swrast", "Mesa Project", true},
        {"Software Rasterizer", "Mesa Project", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", "Mesa", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", "AMD", false},
        {"AMD Radeon Graphics (radeonsi, renoir, LLVM 15.0.6, DRM 3.49)", "Mesa", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", false},
        {"GDI Generic", "Microsoft Corporation", true},
        {"D3D12 (Microsoft Basic Render Driver)", "Microsoft Corporation", true},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSoftwareRasteriser(c.Renderer, c.Vendor), c.Software) << c.Renderer << " / " << c.Vendor;
}

using Probe = platform::present::test::TableProbe;

const RendererStrings Llvmpipe{"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa"};
const RendererStrings Radeon{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", "AMD"};

TEST(PresenterChoice, TheUsersRenderDriverComesFirstAndIsNotProbed)
{
    for (const auto& [hint, kind, driver] :
         {std::tuple{"software", PresenterClass::Cpu, ""}, std::tuple{"SOFTWARE", PresenterClass::Cpu, ""},
          std::tuple{"opengl", PresenterClass::Gpu, "opengl"},
          std::tuple{"OpenGLES2", PresenterClass::Gpu, "opengles2"}}) {
        Probe probe{{{"opengl", Radeon}}, {}};
        const auto choice = ChoosePresenter(hint, "x11", std::ref(probe));
        EXPECT_EQ(choice.Class, kind) << hint;
        EXPECT_EQ(choice.Driver, driver) << hint;
        EXPECT_TRUE(probe.Asked.empty()) << hint;
    }
    // Even on the dummy driver: the user asked.
    EXPECT_EQ(ChoosePresenter("opengl", "dummy", {}).Class, PresenterClass::Gpu);
}

TEST(PresenterChoice, WindowlessDriversTakeTheCpuPresenterWithoutAProbe)
{
    for (const char* video : {"dummy", "offscreen"}) {
        Probe probe{{{"opengl", Radeon}}, {}};
        EXPECT_EQ(ChoosePresenter("", video, std::ref(probe)).Class, PresenterClass::Cpu) << video;
        EXPECT_TRUE(probe.Asked.empty());
    }
}

// Where the choice is the probe's, the probed renderer decides; on Wayland,
// with our own buffers built, the CPU presenter takes them whatever the
// probe would say, and the probe is not asked.
TEST(PresenterChoice, TheProbedRendererDecidesExceptOnWaylandWithOurOwnBuffers)
{
    using platform::present::WaylandBuffers;
    struct Case {
        const char* Video;
        WaylandBuffers Buffers;
        std::map<std::string, RendererStrings> Answers;
        const char* Hint;
        PresenterClass Class;
        const char* Driver;
        bool Probed;
    };
    const Case cases[] = {
        // clang-format off
        {"x11", WaylandBuffers::Built, {{"opengl", Radeon}}, "", PresenterClass::Gpu, "opengl", true},
        {"x11", WaylandBuffers::Built, {{"opengl", Llvmpipe}}, "", PresenterClass::Cpu, "", true},
        // No desktop GL: GLES decides.
        {"x11", WaylandBuffers::Built, {{"opengles2", Radeon}}, "", PresenterClass::Gpu, "opengles2", true},
        {"x11", WaylandBuffers::Built, {{"opengles2", Llvmpipe}}, "", PresenterClass::Cpu, "", true},
        // No GL at all.
        {"x11", WaylandBuffers::Built, {}, "", PresenterClass::Cpu, "", true},
        // A hint naming no GL driver of ours is no choice: the probe decides.
        {"x11", WaylandBuffers::Built, {{"opengl", Radeon}}, "direct3d", PresenterClass::Gpu, "opengl", true},
        {"kmsdrm", WaylandBuffers::Built, {{"opengl", Radeon}}, "", PresenterClass::Gpu, "opengl", true},
        // Wayland with our own buffers: they are the way, with a GPU too.
        {"wayland", WaylandBuffers::Built, {{"opengl", Radeon}}, "", PresenterClass::Cpu, "", false},
        {"Wayland", WaylandBuffers::Built, {{"opengles2", Radeon}}, "", PresenterClass::Cpu, "", false},
        {"wayland", WaylandBuffers::Built, {{"opengl", Llvmpipe}}, "", PresenterClass::Cpu, "", false},
        {"wayland", WaylandBuffers::Built, {{"opengl", Radeon}}, "direct3d", PresenterClass::Cpu, "", false},
        // The user's render driver still asks for the GPU presenter there.
        {"wayland", WaylandBuffers::Built, {{"opengl", Radeon}}, "opengl", PresenterClass::Gpu, "opengl", false},
        {"wayland", WaylandBuffers::Built, {{"opengl", Radeon}}, "opengles2", PresenterClass::Gpu, "opengles2", false},
        // A build without them: the probe, as elsewhere.
        {"wayland", WaylandBuffers::NotBuilt, {{"opengl", Radeon}}, "", PresenterClass::Gpu, "opengl", true},
        {"wayland", WaylandBuffers::NotBuilt, {{"opengl", Llvmpipe}}, "", PresenterClass::Cpu, "", true},
        // clang-format on
    };
    for (const Case& c : cases) {
        Probe probe{c.Answers, {}};
        const auto choice = ChoosePresenter(c.Hint, c.Video, std::ref(probe), c.Buffers);
        const std::string name = std::string(c.Video) + (c.Buffers == WaylandBuffers::Built ? " built" : "") +
                                 ", hint '" + c.Hint + "', " + std::to_string(c.Answers.size()) + " answers";
        EXPECT_EQ(choice.Class, c.Class) << name;
        EXPECT_EQ(choice.Driver, c.Driver) << name;
        EXPECT_EQ(!probe.Asked.empty(), c.Probed) << name;
    }
}

} // namespace
