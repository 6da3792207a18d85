# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, g++-mingw-w64-x86-64-posix). tools/bootstrap.sh hands it to CMake for
# the Windows libraries, and the presets windows and windows-release for the
# Windows build of the program; the libraries it cross-builds are found under
# PROJECT1_WINDOWS_PREFIX (when not given: those of the script's cache).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/Libraries.cmake)
project1_built_libraries(PROJECT1_WINDOWS_PREFIX windows)
if(PROJECT1_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PROJECT1_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes into each
# binary, so that the only DLLs beside the program are the SDL libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")

# Wine runs the tests (CMAKE_CROSSCOMPILING_EMULATOR), with the prefix and
# settings tools/bootstrap.sh gives it.
find_program(PROJECT1_WINE NAMES wine wine64)
if(PROJECT1_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT1_WINE})
endif()
# CMake's own test builds see the same libraries.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PROJECT1_WINDOWS_PREFIX)
