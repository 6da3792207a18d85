# The JavaScript tools from npm (tools/js/package.json, installed there by
# `npm ci`, which tools/bootstrap.sh runs): the release page's minifier.
#
# project1_minify_js(<out> <input> <output>) sets <out> to the COMMAND that
# writes <input> minified (compressed, names mangled) as <output>, for a
# custom command of the page's build; when the minifier is not installed, or
# the build is not a release, the command copies the file as it is.
set(PROJECT1_TERSER "${PROJECT_SOURCE_DIR}/tools/js/node_modules/.bin/terser"
    CACHE FILEPATH "terser, the release page's JavaScript minifier")
find_program(PROJECT1_JS_NODE node)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$" AND NOT (EXISTS "${PROJECT1_TERSER}" AND PROJECT1_JS_NODE))
  message(WARNING "No ${PROJECT1_TERSER} (cd tools/js && npm ci): the page's scripts are not minified")
endif()
function(project1_minify_js out input output)
  if(EXISTS "${PROJECT1_TERSER}" AND PROJECT1_JS_NODE AND CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    set(${out} COMMAND ${PROJECT1_JS_NODE} ${PROJECT1_TERSER} ${input} --compress --mangle --ecma 2020 -o ${output}
        PARENT_SCOPE)
  else()
    set(${out} COMMAND ${CMAKE_COMMAND} -E copy ${input} ${output} PARENT_SCOPE)
  endif()
endfunction()
