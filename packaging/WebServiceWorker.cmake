# Writes the page folder's service worker: run by the build once the folder
# holds every other file of the page (and by the web tests, on a copy of the
# folder whose content they change, as a new build would).
#
#   cmake -DPAGE=<the page's folder> -DTEMPLATE=<service-worker.js> -P WebServiceWorker.cmake
#
# The worker gets the list of the folder's files (the worker itself aside),
# the SHA-256 of each (so that it keeps only this build's bytes) and a hash
# of their content: the first 16 hex digits of the SHA-256 of one line
# "<name> <SHA-256 of the file>\n" per file, in the order of the names.
# tests/web/check_archive.py computes the same hash from the archive.

if(NOT PAGE OR NOT TEMPLATE)
  message(FATAL_ERROR "usage: cmake -DPAGE=<folder> -DTEMPLATE=<service-worker.js> -P WebServiceWorker.cmake")
endif()
file(GLOB names LIST_DIRECTORIES true RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM names service-worker.js)
list(SORT names)
set(lines "")
set(quoted "")
set(sums "")
foreach(name IN LISTS names)
  if(IS_DIRECTORY ${PAGE}/${name})
    message(FATAL_ERROR "the page's folder holds a folder, ${name}: it must hold plain files only")
  endif()
  file(SHA256 ${PAGE}/${name} sum)
  string(APPEND lines "${name} ${sum}\n")
  list(APPEND quoted "'${name}'")
  list(APPEND sums "'${name}': '${sum}'")
endforeach()
if(NOT names)
  message(FATAL_ERROR "the page's folder ${PAGE} holds no files")
endif()
string(SHA256 hash "${lines}")
string(SUBSTRING ${hash} 0 16 PROJECT1_PAGE_HASH)
list(JOIN quoted ", " PROJECT1_PAGE_FILES)
set(PROJECT1_PAGE_FILES "[${PROJECT1_PAGE_FILES}]")
list(JOIN sums ", " PROJECT1_PAGE_SUMS)
set(PROJECT1_PAGE_SUMS "{${PROJECT1_PAGE_SUMS}}")
# Handed out without its comments, indentation and blank lines (a third of
# its bytes gzip-compressed): whole-line comments only, so nothing inside a
# line of code is touched.
file(READ ${TEMPLATE} worker)
string(CONFIGURE "${worker}" worker @ONLY)
string(REGEX REPLACE "^[ \t]*//[^\n]*" "" worker "${worker}")
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" worker "${worker}")
string(REGEX REPLACE "\n[ \t]+" "\n" worker "${worker}")
string(REGEX REPLACE "\n\n+" "\n" worker "${worker}")
string(REGEX REPLACE "^\n+" "" worker "${worker}")
file(WRITE ${PAGE}/service-worker.js "${worker}")
