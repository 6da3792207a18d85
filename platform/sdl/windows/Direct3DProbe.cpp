/*
 * Finds which adapter a Direct3D render driver runs on. ProbeDirect3D makes a hidden 16x16 window
 * and an accelerated renderer with that driver, takes the renderer's D3D11 or D3D9 device from
 * SDL, and reads the adapter's description and PCI vendor id through it. Under Wine it asks the GL
 * probe instead. Every COM interface it gets is released, and the renderer and window are
 * destroyed, before the strings are returned.
 */
#include "platform/sdl/windows/Direct3DProbe.h"

// Built for Windows only (platform/CMakeLists.txt).
#ifdef _WIN32

#include <SDL.h>
#include <SDL_system.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <d3d11.h>
#include <d3d9.h>
#include <dxgi.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/sdl/GpuPresenter.h"

namespace platform::sdl {

using present::RendererStrings;

namespace {

std::string Utf8(const wchar_t* text)
{
    // With a length of -1 the count includes the terminating NUL, so 1 means an empty string and 0
    // a failure; both give an empty result.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    // Drops the NUL the second call wrote: L"ab" needs 3 bytes and leaves 2.
    out.resize(static_cast<std::size_t>(bytes - 1));
    return out;
}

std::string VendorId(unsigned id)
{
    char text[16];
    // At least four lowercase hex digits: 0x1414 gives "0x1414", 0x10de gives "0x10de".
    std::snprintf(text, sizeof text, "0x%04x", id);
    return text;
}

std::optional<RendererStrings> Direct3D11Adapter(SDL_Renderer* renderer)
{
    ID3D11Device* device = SDL_RenderGetD3D11Device(renderer); // a reference of ours
    if (!device)
        return std::nullopt;
    std::optional<RendererStrings> strings;
    IDXGIDevice* dxgi = nullptr;
    // The adapter is reached through the device's DXGI interface; if any step fails, strings stays
    // empty and the result is nothing even though a device existed.
    if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgi)))) {
        IDXGIAdapter* adapter = nullptr;
        if (SUCCEEDED(dxgi->GetAdapter(&adapter))) {
            DXGI_ADAPTER_DESC desc{};
            if (SUCCEEDED(adapter->GetDesc(&desc)))
                strings = RendererStrings{Utf8(desc.Description), VendorId(desc.VendorId)};
            adapter->Release();
        }
        dxgi->Release();
    }
    device->Release();
    return strings;
}

std::optional<RendererStrings> Direct3D9Adapter(SDL_Renderer* renderer)
{
    IDirect3DDevice9* device = SDL_RenderGetD3D9Device(renderer); // a reference of ours
    if (!device)
        return std::nullopt;
    std::optional<RendererStrings> strings;
    IDirect3D9* d3d = nullptr;
    if (SUCCEEDED(device->GetDirect3D(&d3d))) {
        D3DADAPTER_IDENTIFIER9 id{};
        D3DDEVICE_CREATION_PARAMETERS made{};
        // The adapter read is the one the device was created on, picked by its ordinal.
        if (SUCCEEDED(device->GetCreationParameters(&made)) &&
            SUCCEEDED(d3d->GetAdapterIdentifier(made.AdapterOrdinal, 0, &id)))
            strings = RendererStrings{id.Description, VendorId(id.VendorId)};
        d3d->Release();
    }
    device->Release();
    return strings;
}

// Wine's ntdll, and only Wine's, exports wine_get_version.
bool UnderWine()
{
    // GetModuleHandleW adds no reference, so nothing is freed here.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace

std::optional<RendererStrings> ProbeDirect3D(std::string_view driver)
{
    // Only "direct3d11" (the D3D11 path) and "direct3d" (the D3D9 path) are probed; any other name
    // gives nothing.
    const bool eleven = driver == "direct3d11";
    if (!eleven && driver != "direct3d")
        return std::nullopt;
    // Wine's Direct3D draws through the host's GL and names an adapter it
    // picks from a table ("NVIDIA GeForce GTX 470" over llvmpipe): what it
    // really runs on is what that GL says.
    if (UnderWine())
        return RenderDriverIndex(driver) < 0 ? std::nullopt : ProbeGl("opengl");
    const int index = RenderDriverIndex(driver);
    if (index < 0)
        return std::nullopt;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    if (!window)
        return std::nullopt;
    std::optional<RendererStrings> strings;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, index, SDL_RENDERER_ACCELERATED)) {
        strings = eleven ? Direct3D11Adapter(renderer) : Direct3D9Adapter(renderer);
        // The renderer goes before the window it was made on.
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(window);
    return strings;
}

} // namespace platform::sdl

#endif
