# What `cmake --install` puts on a Debian system besides the program, and the
# Debian package CPack makes of it (`--target package`, or
# `tools/bootstrap.sh package` for the release build). The suite checks the
# package in tests/package/.

set(PROJECT1_APP_ID "org.example.project1" CACHE STRING "AppStream component id (reverse domain name)")
set(PROJECT1_HOMEPAGE "https://example.org/project1" CACHE STRING "The project's home page")
set(PROJECT1_SCREENSHOT_URL "${PROJECT1_HOMEPAGE}/screenshot.png" CACHE STRING
    "Where software centres find docs/screenshot.png")
set(PROJECT1_MAINTAINER "Project1 developers <project1@example.org>" CACHE STRING
    "The package's maintainer, name and address")
set(PROJECT1_RELEASE_DATE 2026-12-16)
set(PROJECT1_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")

set(pkg ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Project1.metainfo.xml.in
               ${pkg}/${PROJECT1_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Project1.6.in ${pkg}/Project1.6 @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${pkg}/changelog @ONLY)

# Manual pages and changelogs go compressed, without a time stamp (gzip -n),
# so that the same sources give the same package.
set(compressed)
foreach(file IN ITEMS Project1.6 changelog)
  add_custom_command(OUTPUT ${pkg}/${file}.gz
                     COMMAND gzip -9nkf ${pkg}/${file}
                     DEPENDS ${pkg}/${file}
                     COMMENT "Compressing ${file}"
                     VERBATIM)
  list(APPEND compressed ${pkg}/${file}.gz)
endforeach()
add_custom_target(project1_package_files ALL DEPENDS ${compressed})

# The desktop's icons, at the sizes the picture generator drew (<size>.png).
file(GLOB icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/icons/*.png)
foreach(icon IN LISTS icons)
  cmake_path(GET icon STEM size)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME Project1.png)
endforeach()
install(FILES ${pkg}/Project1.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${pkg}/${PROJECT1_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${pkg}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/project1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME project1)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a tank over a field of sand, full screen")
set(CPACK_PACKAGE_DESCRIPTION
    "A small full-screen, top-down driving demo. One tank stands on a field of sand.\n"
    "You turn it and drive it forward and backward along its heading with the\n"
    "keyboard or a joystick. Its tracks run while it drives, and a line of white\n"
    "text at the bottom shows the heading and the frame rate.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${PROJECT1_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PROJECT1_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT1_HOMEPAGE})
# Dependencies from the libraries the program links, by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
