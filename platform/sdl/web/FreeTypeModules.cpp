// FreeType's start and end as SDL_ttf calls them (TTF_Init, TTF_Quit), for the
// web build only: the library with just the modules that draw the program's
// one font, a hinted TrueType font drawn in one bit per pixel (SDL_ttf's
// solid text) or in grey. FreeType's own FT_Init_FreeType adds every module
// it was built with (CFF, Type 1, CID, PFR, BDF, PCF, Type 42, Windows FNT,
// the auto-hinter, the signed-distance renderers, the gzip, LZW and PostScript
// names support), and so keeps all of them in the .wasm: a quarter of its
// code. These four functions take the place of FreeType's ftinit.c in the
// link (the library's static archive then has no reason to bring that file
// in); on the desktop and on Windows FreeType is the system's or inside
// SDL2_ttf.dll, as it is.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYSTEM_H

#include <cstdlib>
#include <initializer_list>

// The modules' classes, as the library defines them (each begins with its
// FT_Module_Class).
extern "C" {
extern const FT_Module_Class tt_driver_class;           // TrueType glyphs, their hinting
extern const FT_Module_Class sfnt_module_class;         // the tables under them
extern const FT_Module_Class ft_raster1_renderer_class; // one bit per pixel
extern const FT_Module_Class ft_smooth_renderer_class;  // grey
}

namespace {

void* Allocate(FT_Memory, long size) { return std::malloc(static_cast<std::size_t>(size)); }
void Free(FT_Memory, void* block) { std::free(block); }
void* Reallocate(FT_Memory, long, long size, void* block)
{
    return std::realloc(block, static_cast<std::size_t>(size));
}

FT_MemoryRec_ memory{nullptr, Allocate, Free, Reallocate};

} // namespace

extern "C" {

void FT_Add_Default_Modules(FT_Library library)
{
    for (const FT_Module_Class* module :
         {&sfnt_module_class, &tt_driver_class, &ft_raster1_renderer_class, &ft_smooth_renderer_class})
        FT_Add_Module(library, module);
}

// No properties from the environment: a page has none.
void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library)
{
    const FT_Error error = FT_New_Library(&memory, library);
    if (error == 0)
        FT_Add_Default_Modules(*library);
    return error;
}

FT_Error FT_Done_FreeType(FT_Library library)
{
    if (!library)
        return FT_Err_Invalid_Library_Handle;
    return FT_Done_Library(library);
}

} // extern "C"
