// The presenter choice as the Windows build makes it: Direct3D 11, then
// Direct3D 9, then GL; SDL_RENDER_DRIVER first; software rasterisers (WARP,
// GDI Generic, llvmpipe under Wine's GL) take the CPU presenter. The Linux
// order is tested in platform/present/tests/PresenterChoiceTest.cpp.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/present/PresenterChoice.h"
#include "platform/present/tests/TableProbe.h"

namespace {

using platform::present::ChoosePresenter;
using platform::present::Direct3DThenGlDrivers;
using platform::present::PresenterClass;
using platform::present::RendererStrings;

using Probe = platform::present::test::TableProbe;
// ChoosePresenter's Wayland-buffers argument, given as not built, as on a Windows build.
constexpr auto NotBuilt = platform::present::WaylandBuffers::NotBuilt;

// Each pair is the renderer name and then the vendor a driver reports; WARP, GDI Generic and
// llvmpipe are the software rasterisers, and the GeForce strings a hardware one as Direct3D and GL
// name it.
const RendererStrings Warp{"Microsoft Basic Render Driver", "0x1414"};
const RendererStrings Geforce{"NVIDIA GeForce RTX 3060", "0x10de"};
const RendererStrings GeforceGl{"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation"};
const RendererStrings GdiGeneric{"GDI Generic", "Microsoft Corporation"};
const RendererStrings Llvmpipe{"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa"};

TEST(PresenterChoiceOnWindows, TheUsersRenderDriverComesFirst)
{
    for (const auto& [hint, kind, driver] : {std::tuple{"software", PresenterClass::Cpu, ""},
                                             std::tuple{"direct3d11", PresenterClass::Gpu, "direct3d11"},
                                             std::tuple{"Direct3D", PresenterClass::Gpu, "direct3d"},
                                             std::tuple{"opengl", PresenterClass::Gpu, "opengl"}}) {
        // The probe would report WARP for direct3d11, so a probed choice would go to the CPU
        // presenter; the expectations show the hint is taken as it stands.
        Probe probe{{{"direct3d11", Warp}}, {}};
        // The probe goes in through std::ref so that the same object records what was asked and
        // can be read afterwards.
        const auto choice =
            ChoosePresenter(hint, "windows", std::ref(probe), NotBuilt, Direct3DThenGlDrivers);
        EXPECT_EQ(choice.Class, kind) << hint;
        // The driver name comes back lower-case: the hint "Direct3D" yields "direct3d".
        EXPECT_EQ(choice.Driver, driver) << hint;
        // With a hint, no driver is started to ask its renderer.
        EXPECT_TRUE(probe.Asked.empty()) << hint;
    }
}

TEST(PresenterChoiceOnWindows, TheFirstDriverThatStartsDecides)
{
    struct Case {
        std::map<std::string, RendererStrings> Answers;
        PresenterClass Class;
        const char* Driver;
    };
    // The order decides, not the best renderer: in the second case WARP on Direct3D 11 gives the
    // CPU presenter though GL would report a GPU; with no answers at all the CPU presenter is
    // chosen.
    const Case cases[] = {
        {{{"direct3d11", Geforce}, {"opengl", GeforceGl}}, PresenterClass::Gpu, "direct3d11"},
        {{{"direct3d11", Warp}, {"opengl", GeforceGl}}, PresenterClass::Cpu, ""},
        {{{"direct3d", Geforce}}, PresenterClass::Gpu, "direct3d"},
        {{{"direct3d", Warp}}, PresenterClass::Cpu, ""},
        {{{"opengl", GeforceGl}}, PresenterClass::Gpu, "opengl"},
        {{{"opengl", GdiGeneric}}, PresenterClass::Cpu, ""},
        {{{"opengl", Llvmpipe}}, PresenterClass::Cpu, ""},
        {{}, PresenterClass::Cpu, ""},
    };
    for (const Case& c : cases) {
        Probe probe{c.Answers, {}};
        // No hint, so drivers are tried in the order Direct3DThenGlDrivers gives.
        const auto choice = ChoosePresenter("", "windows", std::ref(probe), NotBuilt, Direct3DThenGlDrivers);
        // The number of drivers asked goes out with a failure, to help tell the failing case
        // apart.
        EXPECT_EQ(choice.Class, c.Class) << probe.Asked.size();
        EXPECT_EQ(choice.Driver, c.Driver) << probe.Asked.size();
    }
}

} // namespace
