/*
 * Decides whether the CPU or the GPU presenter shows the picture, going by the render driver hint,
 * the video driver, whether our own Wayland buffers are built, and what a probed renderer says it
 * runs on. All names are compared without regard to ASCII case. ChoosePresenter checks these in a
 * fixed order and calls the probe only when no earlier step has decided.
 */
#include "platform/present/PresenterChoice.h"

#include <algorithm>
#include <cctype>

namespace platform::present {

namespace {

// Sizes must match first. The cast to unsigned char keeps bytes above 127 from reaching tolower as
// negative values.
bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Tries every start where part still fits. An empty part matches at the first start.
bool ContainsText(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (SameText(text.substr(i, part.size()), part))
            return true;
    return false;
}

// Names only software rasterisers carry. zink over llvmpipe names llvmpipe.
constexpr std::string_view SoftwareNames[] = {
    "llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic", "microsoft basic render driver",
};

} // namespace

// A name found in either string is enough, so "zink (llvmpipe)" as a renderer counts as software.
bool IsSoftwareRasteriser(std::string_view renderer, std::string_view vendor)
{
    for (const std::string_view name : SoftwareNames)
        if (ContainsText(renderer, name) || ContainsText(vendor, name))
            return true;
    return false;
}

bool IsScreenlessDriver(std::string_view videoDriver)
{
    return SameText(videoDriver, "dummy") || SameText(videoDriver, "offscreen");
}

bool IsGlDriver(std::string_view driver)
{
    return SameText(driver, "opengl") || SameText(driver, "opengles2");
}

PresenterChoice ChoosePresenter(std::string_view renderDriverHint, std::string_view videoDriver,
                                const RendererProbe& probe, WaylandBuffers waylandBuffers,
                                std::span<const std::string_view> gpuDrivers)
{
    if (SameText(renderDriverHint, "software"))
        return {PresenterClass::Cpu, {}};
    // Driver is the list's own spelling, so a hint of "OpenGL" gives "opengl".
    for (const std::string_view driver : gpuDrivers)
        if (SameText(renderDriverHint, driver))
            return {PresenterClass::Gpu, std::string(driver)};
    if (IsScreenlessDriver(videoDriver))
        return {PresenterClass::Cpu, {}};
    if (SameText(videoDriver, "wayland") && waylandBuffers == WaylandBuffers::Built)
        return {PresenterClass::Cpu, {}};
    // An empty std::function means no probe, so there is no GPU choice to make.
    if (!probe)
        return {PresenterClass::Cpu, {}};
    // Drivers that cannot start are skipped. The first that starts decides, and the drivers after
    // it are never probed, even when the first is a software rasteriser.
    for (const std::string_view driver : gpuDrivers) {
        const std::optional<RendererStrings> strings = probe(driver);
        if (!strings)
            continue;
        if (IsSoftwareRasteriser(strings->Renderer, strings->Vendor))
            return {PresenterClass::Cpu, {}};
        return {PresenterClass::Gpu, std::string(driver)};
    }
    return {PresenterClass::Cpu, {}};
}

} // namespace platform::present
