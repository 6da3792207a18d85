# The Debian package of this build: CPack makes it once (the fixture), then
# each check reads it. Needs dpkg-dev, lintian, desktop-file-utils, appstream
# and man-db (tools/bootstrap.sh installs them).
if(NOT Python3_FOUND)
  project1_left_out("the package's checks and the pictures' check" "python3")
  return()
endif()
set(check ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_package.py)
set(deb_dir ${CMAKE_BINARY_DIR}/package-check)

add_test(NAME package_make COMMAND ${check} make ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${deb_dir})
set_tests_properties(package_make PROPERTIES FIXTURES_SETUP package TIMEOUT 600 LABELS package)
foreach(what IN ITEMS contents lintian desktop metainfo manpage)
  add_test(NAME package_${what} COMMAND ${check} ${what} ${deb_dir})
endforeach()
add_test(NAME package_icons COMMAND ${check} icons ${deb_dir} ${PROJECT_SOURCE_DIR}/assets)
set_tests_properties(package_contents package_lintian package_desktop package_metainfo package_manpage
                     package_icons PROPERTIES FIXTURES_REQUIRED package TIMEOUT 120 LABELS package)

# The committed pictures and icons are what tools/pictures/make_pictures.py draws.
add_test(NAME pictures_as_drawn
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/pictures/make_pictures.py --check
                 ${PROJECT_SOURCE_DIR}/assets)
set_tests_properties(pictures_as_drawn PROPERTIES TIMEOUT 120)
