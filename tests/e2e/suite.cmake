# End-to-end tests: the real Project1, started as its own process, on SDL's
# dummy driver and under Xvfb (the tests start Xvfb and, where needed, openbox).
if(NOT GTest_FOUND OR NOT TARGET project1_xsession)
  project1_left_out("the end-to-end tests" "GoogleTest, X11 and Xtst (libx11-dev, libxtst-dev)")
  return()
endif()
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(test_e2e ${e2e_sources})
# The expected pictures are drawn with the form's own images and the program's
# draws and font.
target_link_libraries(test_e2e PRIVATE project1_app
                                       project1_platform_sdl project1_sdl2 project1_xsession
                                       GTest::gtest GTest::gtest_main)
target_compile_definitions(test_e2e PRIVATE PROJECT1_PATH="$<TARGET_FILE:Project1>"
                                            PROJECT1_DOCS="${PROJECT_SOURCE_DIR}/docs")
add_dependencies(test_e2e Project1)
gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS e2e)

# The SDL display's presenters in-process on Xvfb with Mesa's GL (the tests
# start their own servers with the harness).
file(GLOB sdl_x11_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/sdl/tests/x11/*.cpp)
add_executable(test_sdl_x11 ${sdl_x11_sources} ${CMAKE_CURRENT_LIST_DIR}/Harness.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp)
target_include_directories(test_sdl_x11 PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_sdl_x11 PRIVATE project1_app
                                           project1_platform_sdl project1_sdl2 project1_xsession
                                           GTest::gtest GTest::gtest_main)
target_compile_definitions(test_sdl_x11 PRIVATE PROJECT1_PATH="$<TARGET_FILE:Project1>")
gtest_discover_tests(test_sdl_x11 DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS e2e)

# The program in-process under sway on our own Wayland buffers: the choice
# with a real GPU reported, and the Wayland requests made to fail (the tests
# start sway with the harness, as its unprivileged user).
get_property(wayland_buffers GLOBAL PROPERTY PROJECT1_WAYLAND_BUFFERS)
if(wayland_buffers)
  file(GLOB sdl_wayland_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/sdl/tests/wayland/*.cpp)
  add_executable(test_sdl_wayland ${sdl_wayland_sources} ${CMAKE_CURRENT_LIST_DIR}/Harness.cpp)
  target_include_directories(test_sdl_wayland PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(test_sdl_wayland PRIVATE project1_app project1_platform_sdl project1_sdl2 project1_xsession
                                                 GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_sdl_wayland PRIVATE PROJECT1_PATH="$<TARGET_FILE:Project1>")
  gtest_discover_tests(test_sdl_wayland DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE LABELS e2e)
endif()

# The Windows program under Wine on Xvfb: built here, where X is, and run by
# the Windows build's CTest (tests/windows), which names the program.
file(GLOB wine_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/wine/*.cpp)
add_executable(test_e2e_wine ${wine_sources} ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp)
target_include_directories(test_e2e_wine PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(test_e2e_wine PRIVATE project1_app project1_platform_sdl project1_sdl2 project1_xsession
                                            GTest::gtest GTest::gtest_main)

# The expected pictures of the web build's run in Chromium: built here, where
# the program's font is drawn natively, and run by the web build's CTest
# (tests/web), which hands it the canvas it read back.
add_executable(project1_web_frames ${CMAKE_CURRENT_LIST_DIR}/web/WebFrames.cpp ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp)
target_include_directories(project1_web_frames PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(project1_web_frames PRIVATE project1_app project1_platform_sdl project1_sdl2
                                                  project1_xsession)
