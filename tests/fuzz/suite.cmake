# A short libFuzzer run of the stored-picture reader, built by clang straight
# from the reader's source when clang is installed; without it the suite is
# skipped and nothing else needs clang.

find_program(PROJECT1_CLANGXX NAMES clang++-14 clang++)
if(NOT PROJECT1_CLANGXX)
  project1_left_out("the stored-picture reader's fuzz run" "clang++ (clang, libclang-rt-14-dev)")
  return()
endif()

set(fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
set(fuzz_exe ${fuzz_dir}/stored_picture_fuzz)
set(fuzz_sources ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/StoredPictureFuzz.cpp
                 ${PROJECT_SOURCE_DIR}/render/StoredPicture.cpp)
file(MAKE_DIRECTORY ${fuzz_dir}/corpus)
add_custom_command(OUTPUT ${fuzz_exe}
                   COMMAND ${PROJECT1_CLANGXX} -std=c++20 -g -O1 -Wall -Wextra -Werror
                           -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                           -I${PROJECT_SOURCE_DIR} ${fuzz_sources} -o ${fuzz_exe}
                   DEPENDS ${fuzz_sources} ${PROJECT_SOURCE_DIR}/render/StoredPicture.h
                   COMMENT "Building the stored-picture fuzz target with clang"
                   VERBATIM)
add_custom_target(stored_picture_fuzz ALL DEPENDS ${fuzz_exe})

# Seeds: the tank frames in their stored form (the build makes them).
set(fuzz_seeds ${fuzz_dir}/seeds)
file(MAKE_DIRECTORY ${fuzz_seeds})
foreach(name IN ITEMS t1 t2)
  add_custom_command(TARGET stored_picture_fuzz POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different
                             ${PROJECT1_PICTURE_DIR}/${name}.dib ${fuzz_seeds}/${name}.dib
                     VERBATIM)
endforeach()
add_dependencies(stored_picture_fuzz project1_assets)

add_test(NAME fuzz_stored_picture
         COMMAND ${fuzz_exe} -max_total_time=8 -max_len=8192 -timeout=5 -rss_limit_mb=1024
                 -print_final_stats=1 ${fuzz_dir}/corpus ${fuzz_seeds})
set_tests_properties(fuzz_stored_picture PROPERTIES TIMEOUT 60)
