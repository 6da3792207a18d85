# Compiler warnings and sanitizers for every target of the project, and the
# one target through which the SDL backend reaches the system's SDL2.

# Warnings become errors through CMake's own CMAKE_COMPILE_WARNING_AS_ERROR
# (the CI presets in CMakePresets.json set it).
option(PROJECT1_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_compile_options(-Wall -Wextra)

if(PROJECT1_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(project1_sdl2 INTERFACE)
if(EMSCRIPTEN)
  # The page speaks to the browser itself (platform/web) and links no SDL:
  # project1_sdl2 stays empty there.
  # Programs of the build run under Node (CMAKE_CROSSCOMPILING_EMULATOR, from
  # Emscripten's toolchain file): the tests and the picture converter. Node 18
  # and later would fetch the .wasm by URL, which fails on a file path.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR} --no-experimental-fetch)
  # The program throws and catches its failures, in WebAssembly's own
  # exceptions (no JavaScript call around every call that may throw);
  # WebAssembly's SIMD for the scaler's lanes; its bulk memory operations,
  # so that a fill or copy of a buffer is one instruction the browser runs
  # at full speed from the start, not the C library's loop run unoptimised
  # at first; no path of the build machine in what is handed out.
  add_compile_options(-fwasm-exceptions -msimd128 -mbulk-memory -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  add_link_options(-fwasm-exceptions -mbulk-memory -sALLOW_MEMORY_GROWTH=1)
  # The release page is optimised for size, as one whole program: compiled
  # for size (after the build type's -O3, so -Oz wins) and optimised across
  # every library at the link (-flto), which also makes the code for size.
  # 9 KB less gzip-compressed than compiled at -O3 and optimised for size
  # only in the link's own pass over the .wasm.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options(-Oz -flto)
    add_link_options(-Oz -flto)
    # The .wasm's optimiser inlines a function called from one place only
    # when it is small (30 of its units). Else it would inline the
    # pictures' row functions (their unpacking, their conversion to the
    # display's pixels) back into one call for the whole picture, which the
    # browser runs as first compiled to the end (a row's function is
    # optimised for the rows after its first few). And it inlines every
    # function of up to 5 of its units, not 2. The .wasm is 1.5 KB smaller
    # gzip-compressed so than with the optimiser's defaults. (Options of the
    # optimiser's run, given where Emscripten lets the link name its extra
    # passes.)
    add_link_options(
      -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=30,--always-inline-max-function-size=5)
  endif()
elseif(WIN32)
  # The Windows libraries tools/bootstrap.sh cross-builds from Debian's sources
  # (PROJECT1_WINDOWS_PREFIX, searched through the toolchain's root path).
  find_package(SDL2 2.26 CONFIG REQUIRED)
  find_package(SDL2_ttf CONFIG REQUIRED)
  target_link_libraries(project1_sdl2 INTERFACE SDL2::SDL2 SDL2_ttf::SDL2_ttf)
  # Nothing of the build machine's paths in the binaries: sources are named
  # from the top of the tree.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PROJECT1_SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
  target_link_libraries(project1_sdl2 INTERFACE PkgConfig::PROJECT1_SDL2)
endif()

# A static library of every .cpp in the calling folder (or of the given
# globs). Its headers are included as "<folder>/X.h" from the top of the tree,
# by it and by whatever links it; which folder may include which is checked
# by the test include_directions (tools/include_directions.py), the one check
# of that.
function(project1_module name)
  set(globs ${ARGN})
  if(NOT globs)
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${globs}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
