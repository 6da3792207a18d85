# What every test folder shares, included by the top CMakeLists.txt when the
# tests are built: GoogleTest and project1_test_program, the one way a test
# program is made and registered, on Linux, for Windows (run under Wine) and
# for the web (run under Node). A cross build runs its programs through its
# target's emulator, CMAKE_CROSSCOMPILING_EMULATOR.
enable_testing()
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # GoogleTest from Debian's googletest package (its sources), built for the target.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(PROJECT1_GTEST ON)
else()
  find_package(GTest)
  set(PROJECT1_GTEST ${GTest_FOUND})
  add_feature_info(test-programs PROJECT1_GTEST
                   "the test programs (test_<area>, test_present, test_sdl, end-to-end); needs GoogleTest (libgtest-dev, libgmock-dev)")
endif()

if(WIN32)
  # Every Wine run of a test shares one prefix in the build tree, made afresh
  # by the first test of the run (the fixture wine_prefix, tests/windows), so
  # nothing depends on ~/.wine.
  set(PROJECT1_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(PROJECT1_WINE_ENV WINEPREFIX=${PROJECT1_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d)
endif()

# project1_test_program(<name> LABEL <label> SOURCES <globs...> [LINK <libraries...>]
#                       [DEFINES <definitions...>] [SERIAL])
# A GoogleTest program of the given sources, linked with the libraries and
# GoogleTest, compiled with the definitions, registered with CTest under
# <label>; nothing where GoogleTest was not found (the feature summary says
# so), so a test folder needs no check of its own. SERIAL runs its tests one
# at a time (they start display servers of their own). On Linux each case is
# a CTest test of its own. Under an emulator each start costs up to a second
# (Wine), so a program's cases run in one go, as one test named
# <wine|web>_<name> under the label wine or web, from the top of the tree
# (where the replay test finds its record by its source file's name: a cross
# build names sources from there).
function(project1_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL" "LABEL" "SOURCES;LINK;DEFINES")
  if(NOT PROJECT1_GTEST)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${arg_SOURCES})
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${arg_SOURCES}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(arg_DEFINES)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
  endif()
  set(serial)
  if(arg_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${serial} LABELS ${arg_LABEL})
    return()
  endif()
  if(EMSCRIPTEN)
    # Under Node as Emscripten runs programs outside a browser, with the exit
    # status passed on. The working folder is the machine's own
    # (tests/web/node_files.js); the rest of the file system is Emscripten's
    # in memory, where standard error can be sent into a file as the tests
    # that read it do (the machine's files taken as they are, NODERAWFS,
    # cannot).
    set(node_files ${PROJECT_SOURCE_DIR}/tests/web/node_files.js)
    target_link_options(${name} PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1 -lnodefs.js --pre-js ${node_files})
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${node_files})
    set_target_properties(${name} PROPERTIES SUFFIX ".js")
    set(label web)
    set(properties)
  else()
    set(label wine)
    set(properties FIXTURES_REQUIRED wine ENVIRONMENT "${PROJECT1_WINE_ENV}")
  endif()
  add_test(NAME ${label}_${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${label}_${name} PROPERTIES LABELS ${label} TIMEOUT 300 ${properties})
endfunction()
