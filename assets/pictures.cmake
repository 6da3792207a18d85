# The seven pictures: each committed BMP file becomes its stored form at build
# time (tools/dibstore) and is compiled into project1_assets, packed
# (assets/PixelRuns.h: the 1.4 MB field takes 0.2 MB), through the assembler,
# so the program reads no picture file and the field costs no C++ compile.
# tools/pictures/make_pictures.py draws the BMP files.

# A cross build (Windows) cannot run the converter it would build, so it takes
# the build machine's own, from a native build (tools/bootstrap.sh hands it in).
if(CMAKE_CROSSCOMPILING)
  set(PROJECT1_HOST_DIBSTORE "" CACHE FILEPATH "project1_dibstore of a native build, for a cross build")
  if(NOT EXISTS "${PROJECT1_HOST_DIBSTORE}")
    message(FATAL_ERROR "A cross build needs PROJECT1_HOST_DIBSTORE: the project1_dibstore of a native build")
  endif()
  set(dibstore ${PROJECT1_HOST_DIBSTORE})
else()
  add_executable(project1_dibstore ${PROJECT_SOURCE_DIR}/tools/dibstore/DibStore.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/PixelRuns.cpp)
  target_include_directories(project1_dibstore PRIVATE ${PROJECT_SOURCE_DIR})
  set(dibstore project1_dibstore)
endif()

# Also read by the fuzz suite for its seeds.
set(PROJECT1_PICTURE_DIR ${CMAKE_CURRENT_BINARY_DIR}/pictures CACHE INTERNAL "The stored pictures")
file(MAKE_DIRECTORY ${PROJECT1_PICTURE_DIR})
foreach(name IN ITEMS t1 t2 t3 t4 t5 t6 back)
  set(bmp ${CMAKE_CURRENT_SOURCE_DIR}/${name}.bmp)
  set(stored ${PROJECT1_PICTURE_DIR}/${name}.dib)
  set(packed ${PROJECT1_PICTURE_DIR}/${name}.runs)
  add_custom_command(OUTPUT ${stored} ${packed}
                     COMMAND ${dibstore} ${bmp} ${stored} ${packed}
                     DEPENDS ${dibstore} ${bmp}
                     COMMENT "Storing picture ${name}"
                     VERBATIM)
  target_sources(project1_assets PRIVATE ${stored} ${packed})
  project1_embed(project1_assets project1_picture_${name} ${packed})
endforeach()

target_sources(project1_assets PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Pictures.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/PixelRuns.cpp)
