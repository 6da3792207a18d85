# The seven pictures: each committed BMP file becomes its stored form at build
# time (tools/dibstore) and is compiled into project1_assets, packed
# (assets/PixelPalette.h: the 1.4 MB field takes 20 KB, which gzip leaves as
# it is),
# through the assembler, so the program reads no picture file and the field
# costs no C++ compile.
# tools/pictures/make_pictures.py draws the BMP files.
#
# Every build makes its own converter. A cross build runs it through its
# target's emulator (CMAKE_CROSSCOMPILING_EMULATOR: Node for the web, Wine for
# Windows), so it needs no native build first and there is one converter only.
add_executable(project1_dibstore ${PROJECT_SOURCE_DIR}/tools/dibstore/DibStore.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/PixelPalette.cpp)
target_include_directories(project1_dibstore PRIVATE ${PROJECT_SOURCE_DIR})
set(dibstore_run $<TARGET_FILE:project1_dibstore>)
if(CMAKE_CROSSCOMPILING)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "A cross build runs its picture converter through CMAKE_CROSSCOMPILING_EMULATOR "
                        "(Wine for Windows: install wine; Node for the web: install nodejs)")
  endif()
  if(EMSCRIPTEN)
    # Node with the machine's own files.
    target_link_options(project1_dibstore PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    set_target_properties(project1_dibstore PROPERTIES SUFFIX ".js")
    set(dibstore_run ${CMAKE_CROSSCOMPILING_EMULATOR} ${dibstore_run})
  else()
    # Wine with a prefix of the build's own, made by the first run (the
    # pictures took 6 s so, 1.5 s once it is there), quiet, and without the
    # offers to install Mono and Gecko.
    set(dibstore_run ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-build WINEDEBUG=-all
                     "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d" ${CMAKE_CROSSCOMPILING_EMULATOR}
                     ${dibstore_run})
  endif()
endif()

# Also read by the fuzz suite for its seeds.
set(PROJECT1_PICTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/pictures CACHE INTERNAL "The stored pictures")
file(MAKE_DIRECTORY ${PROJECT1_PICTURE_DIR})
set(triples)
set(bmps)
set(outputs)
foreach(name IN ITEMS t1 t2 t3 t4 t5 t6 back)
  set(bmp ${CMAKE_CURRENT_SOURCE_DIR}/${name}.bmp)
  set(stored ${PROJECT1_PICTURE_DIR}/${name}.dib)
  set(packed ${PROJECT1_PICTURE_DIR}/${name}.packed)
  list(APPEND bmps ${bmp})
  list(APPEND outputs ${stored} ${packed})
  list(APPEND triples ${bmp} ${stored} ${packed})
endforeach()
add_custom_command(OUTPUT ${outputs}
                   COMMAND ${dibstore_run} ${triples}
                   DEPENDS project1_dibstore ${bmps}
                   COMMENT "Storing the pictures"
                   VERBATIM)
target_sources(project1_assets PRIVATE ${outputs})
foreach(name IN ITEMS t1 t2 t3 t4 t5 t6 back)
  project1_embed(project1_assets project1_picture_${name} ${PROJECT1_PICTURE_DIR}/${name}.packed)
endforeach()

target_sources(project1_assets PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Pictures.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/PixelPalette.cpp)
