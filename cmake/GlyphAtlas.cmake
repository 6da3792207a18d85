# The status line's glyphs, rendered at build time into a small atlas
# (platform/atlas/GlyphAtlas.h) by tools/glyphs with SDL2_ttf, from the font
# compiled into the program, for a text service that needs no SDL2_ttf
# (platform/atlas/AtlasText.h).
#
# project1_glyph_atlas(<target> [HEIGHTS <em height>...]) compiles the atlas
# into <target>, with platform::atlas::CompiledAtlas() to read it; one target
# of a program only. The heights default to the status line's (PROJECT1_GLYPH_HEIGHTS).
#
# The atlas maker runs on the build machine. A build for the machine itself
# builds it as one of its programs; a cross build (the web's, Windows') takes
# PROJECT1_HOST_GLYPHS when given, and otherwise builds tools/glyphs as a
# project of its own with the machine's compiler (PROJECT1_HOST_CXX), in
# glyphs-host/ of the build tree, so a cross build needs no other build first.

# The characters the status line can show: the canvas draws only Unit1's two
# texts, the heading and "fps:" with the frame rate, each a signed decimal
# (std::to_string of an int). The font is cut to them (assets/) and the atlas
# holds them.
set(PROJECT1_FONT_TEXT "0123456789-fps:")
# The status line's em height: its font size of 10 points at the 96 pixels
# per inch every display of the program reports.
set(PROJECT1_GLYPH_HEIGHTS 13)
# The cut font, made by assets/CMakeLists.txt (target project1_status_font).
set(PROJECT1_STATUS_FONT ${PROJECT_BINARY_DIR}/assets/StatusLine.ttf)

set(PROJECT1_HOST_GLYPHS "" CACHE FILEPATH
    "The status line's atlas maker (tools/glyphs) built for this machine, for a cross build; empty: it makes its own")

# Sets PROJECT1_GLYPHS_RUN and PROJECT1_GLYPHS_DEPENDS, making the atlas maker
# at the first call, so that a build without an atlas makes none.
macro(project1_glyphs_tool)
  get_property(PROJECT1_GLYPHS_RUN GLOBAL PROPERTY PROJECT1_GLYPHS_RUN)
  get_property(PROJECT1_GLYPHS_DEPENDS GLOBAL PROPERTY PROJECT1_GLYPHS_DEPENDS)
  if(NOT PROJECT1_GLYPHS_RUN)
    if(NOT CMAKE_CROSSCOMPILING)
      add_subdirectory(${PROJECT_SOURCE_DIR}/tools/glyphs ${PROJECT_BINARY_DIR}/tools/glyphs EXCLUDE_FROM_ALL)
      set(PROJECT1_GLYPHS_RUN $<TARGET_FILE:project1_glyphs>)
      set(PROJECT1_GLYPHS_DEPENDS project1_glyphs)
    elseif(PROJECT1_HOST_GLYPHS)
      set(PROJECT1_GLYPHS_RUN ${PROJECT1_HOST_GLYPHS})
      set(PROJECT1_GLYPHS_DEPENDS ${PROJECT1_HOST_GLYPHS})
    else()
      # The machine's own compiler, not the cross toolchain's: searched
      # outside the toolchain's root path.
      find_program(PROJECT1_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH
                   DOC "The build machine's C++ compiler, for the status line's atlas maker")
      if(NOT PROJECT1_HOST_CXX)
        message(FATAL_ERROR "A cross build makes the status line's glyph atlas with a program of this machine: "
                            "set PROJECT1_HOST_CXX to its C++ compiler (install g++)")
      endif()
      include(ExternalProject)
      set(host ${PROJECT_BINARY_DIR}/glyphs-host)
      # The cross build's pkg-config settings stay out of it, so that it
      # finds the machine's SDL2_ttf, FreeType and HarfBuzz.
      ExternalProject_Add(project1_glyphs_host
                          SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/glyphs
                          BINARY_DIR ${host}
                          CONFIGURE_COMMAND ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_LIBDIR --unset=PKG_CONFIG_PATH
                                            --unset=PKG_CONFIG_SYSROOT_DIR ${CMAKE_COMMAND} -S <SOURCE_DIR>
                                            -B <BINARY_DIR> -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
                                            -DCMAKE_CXX_COMPILER=${PROJECT1_HOST_CXX}
                          INSTALL_COMMAND ""
                          # Its own build decides whether anything changed.
                          BUILD_ALWAYS ON
                          BUILD_BYPRODUCTS ${host}/project1_glyphs)
      set(PROJECT1_GLYPHS_RUN ${host}/project1_glyphs)
      set(PROJECT1_GLYPHS_DEPENDS project1_glyphs_host ${host}/project1_glyphs)
    endif()
    set_property(GLOBAL PROPERTY PROJECT1_GLYPHS_RUN ${PROJECT1_GLYPHS_RUN})
    set_property(GLOBAL PROPERTY PROJECT1_GLYPHS_DEPENDS ${PROJECT1_GLYPHS_DEPENDS})
  endif()
endmacro()

function(project1_glyph_atlas target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEIGHTS")
  set(heights ${arg_HEIGHTS})
  if(NOT heights)
    set(heights ${PROJECT1_GLYPH_HEIGHTS})
  endif()
  project1_glyphs_tool()
  set(atlas ${CMAKE_CURRENT_BINARY_DIR}/${target}_glyphs.atlas)
  add_custom_command(OUTPUT ${atlas}
                     COMMAND ${PROJECT1_GLYPHS_RUN} ${PROJECT1_STATUS_FONT} ${PROJECT1_FONT_TEXT} ${atlas} ${heights}
                     DEPENDS ${PROJECT1_GLYPHS_DEPENDS} ${PROJECT1_STATUS_FONT} project1_status_font
                     COMMENT "Rendering the status line's glyphs for ${target}"
                     VERBATIM)
  target_sources(${target} PRIVATE ${atlas} ${PROJECT_SOURCE_DIR}/platform/atlas/CompiledAtlas.cpp)
  project1_embed(${target} project1_glyph_atlas ${atlas})
endfunction()
