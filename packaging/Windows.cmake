# The Windows zip (CPack ZIP, `--target package`, or `tools/bootstrap.sh
# windows` for the release build): Project1.exe, the two SDL DLLs it imports
# (FreeType is inside SDL2_ttf.dll; the compiler's runtime inside each binary)
# and a short readme. The font and the pictures are compiled in. The suite
# checks the zip in tests/windows/.

# The DLLs are those of the shared libraries the program links, as CMake knows them.
set(PROJECT1_WINDOWS_DLLS $<TARGET_RUNTIME_DLLS:Project1>)
# Beside the program in the build tree too, where Wine finds them.
add_custom_command(TARGET Project1 POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT1_WINDOWS_DLLS} $<TARGET_FILE_DIR:Project1>
                   COMMAND_EXPAND_LISTS VERBATIM)

configure_file(${CMAKE_CURRENT_LIST_DIR}/README-Windows.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(TARGETS Project1 RUNTIME DESTINATION .)
install(FILES ${PROJECT1_WINDOWS_DLLS} ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Project1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Project1-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Without their debug information the binaries hold no path of this machine.
set(CPACK_STRIP_FILES ON)
include(CPack)
