# The web build's page: one folder of static files that any web server can
# hand out (index.html, Project1.js, Project1.wasm, the icon as favicon.png,
# the web app manifest with its icons at 192 and 512 pixels, and the service
# worker that keeps them for offline play, written last with a hash of the
# others), made with every build, and its archive
# Project1-<version>-web.zip (target web_archive), which holds that folder
# alone.

set(PROJECT1_WEB_PAGE ${CMAKE_BINARY_DIR}/Project1-${PROJECT_VERSION}-web)
set(PROJECT1_WEB_ARCHIVE ${CMAKE_BINARY_DIR}/Project1-${PROJECT_VERSION}-web.zip)
set(web_sources ${PROJECT_SOURCE_DIR}/platform/web)
set(PROJECT1_WEB_SERVICE_WORKER ${web_sources}/service-worker.js)
set(PROJECT1_WEB_SERVICE_WORKER_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/WebServiceWorker.cmake)
set(page_sources ${web_sources}/index.html ${web_sources}/manifest.webmanifest ${PROJECT1_WEB_SERVICE_WORKER}
                 ${PROJECT_SOURCE_DIR}/tools/js/minify_page.mjs
                 ${PROJECT1_WEB_SERVICE_WORKER_SCRIPT} ${PROJECT_SOURCE_DIR}/assets/icons/32.png
                 ${PROJECT_SOURCE_DIR}/assets/icons/192.png ${PROJECT_SOURCE_DIR}/assets/icons/512.png)
# The commands that put the page's own files into `folder` beside a
# program's Project1.js and Project1.wasm, the service worker written last,
# in the variable `out`: for the page's folder here, and for the checked
# page of the web tests.
function(project1_page_files folder out)
  project1_minify_page(index ${web_sources}/index.html ${folder}/index.html)
  set(${out}
      ${index}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/icons/32.png ${folder}/favicon.png
      COMMAND ${CMAKE_COMMAND} -E copy ${web_sources}/manifest.webmanifest ${folder}/manifest.webmanifest
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/icons/192.png ${folder}/icon-192.png
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/assets/icons/512.png ${folder}/icon-512.png
      COMMAND ${CMAKE_COMMAND} -DPAGE=${folder} -DTEMPLATE=${PROJECT1_WEB_SERVICE_WORKER}
              -P ${PROJECT1_WEB_SERVICE_WORKER_SCRIPT}
      PARENT_SCOPE)
endfunction()
project1_page_files(${PROJECT1_WEB_PAGE} page_files)
# The program's script, minified inside one function of its own that is
# given the page's Module (index.html's), so that its names are mangled too
# and none of them becomes the window's.
project1_minify_js(script $<TARGET_FILE:Project1> ${PROJECT1_WEB_PAGE}/Project1.js --enclose Module:window.Module)
add_custom_command(OUTPUT ${PROJECT1_WEB_PAGE}/index.html ${PROJECT1_WEB_PAGE}/favicon.png
                          ${PROJECT1_WEB_PAGE}/Project1.js ${PROJECT1_WEB_PAGE}/Project1.wasm
                          ${PROJECT1_WEB_PAGE}/manifest.webmanifest ${PROJECT1_WEB_PAGE}/icon-192.png
                          ${PROJECT1_WEB_PAGE}/icon-512.png ${PROJECT1_WEB_PAGE}/service-worker.js
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT1_WEB_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT1_WEB_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:Project1>/Project1.wasm ${PROJECT1_WEB_PAGE}
                   ${script}
                   ${page_files}
                   DEPENDS Project1 ${page_sources}
                   COMMENT "The page's folder"
                   VERBATIM)
add_custom_target(web_page ALL DEPENDS ${PROJECT1_WEB_PAGE}/index.html)
add_custom_command(OUTPUT ${PROJECT1_WEB_ARCHIVE}
                   COMMAND ${CMAKE_COMMAND} -E rm -f ${PROJECT1_WEB_ARCHIVE}
                   COMMAND ${CMAKE_COMMAND} -E tar cf ${PROJECT1_WEB_ARCHIVE} --format=zip
                           Project1-${PROJECT_VERSION}-web
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                   DEPENDS web_page ${PROJECT1_WEB_PAGE}/index.html
                   COMMENT "The page's archive"
                   VERBATIM)
add_custom_target(web_archive ALL DEPENDS ${PROJECT1_WEB_ARCHIVE})
