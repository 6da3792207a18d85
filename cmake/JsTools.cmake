# The JavaScript tools from npm (tools/js/package.json, installed there by
# `npm ci`, which tools/bootstrap.sh runs): the release page's minifier.
#
# project1_minify_js(<out> <input> <output> [<terser option> ...]) sets <out>
# to the COMMAND that writes <input> minified (compressed, names mangled) as
# <output>, and project1_minify_page(<out> <input> <output>) to the one that
# writes the page's index.html smaller (tools/js/minify_page.mjs: its inline
# script minified, its style sheet and markup without comments and white
# space), for the custom command of the page's folder (packaging/Web.cmake).
# When the minifier is not installed, or the build is not a release, each
# command copies the file as it is.
set(PROJECT1_TERSER "${PROJECT_SOURCE_DIR}/tools/js/node_modules/.bin/terser"
    CACHE FILEPATH "terser, the release page's JavaScript minifier")
find_program(PROJECT1_JS_NODE node)
set(project1_js_minified FALSE)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  if(EXISTS "${PROJECT1_TERSER}" AND PROJECT1_JS_NODE)
    set(project1_js_minified TRUE)
  else()
    message(WARNING "No ${PROJECT1_TERSER} (cd tools/js && npm ci): the page's scripts are not minified")
  endif()
endif()
function(project1_minify_js out input output)
  if(project1_js_minified)
    set(${out} COMMAND ${PROJECT1_JS_NODE} ${PROJECT1_TERSER} ${input} --compress passes=2 --mangle --ecma 2020
                       ${ARGN} -o ${output} PARENT_SCOPE)
  else()
    set(${out} COMMAND ${CMAKE_COMMAND} -E copy ${input} ${output} PARENT_SCOPE)
  endif()
endfunction()
function(project1_minify_page out input output)
  if(project1_js_minified)
    set(${out} COMMAND ${PROJECT1_JS_NODE} ${PROJECT_SOURCE_DIR}/tools/js/minify_page.mjs ${input} ${output}
        PARENT_SCOPE)
  else()
    set(${out} COMMAND ${CMAKE_COMMAND} -E copy ${input} ${output} PARENT_SCOPE)
  endif()
endfunction()
