# The long headless run of the whole program, and the same run under valgrind.
add_executable(project1_soak ${CMAKE_CURRENT_LIST_DIR}/Soak.cpp)
target_link_libraries(project1_soak PRIVATE project1_app project1_platform_sdl project1_sdl2)
add_test(NAME soak_200000_ticks COMMAND project1_soak 200000 --rss-limit-kb 1024)
set_tests_properties(soak_200000_ticks PROPERTIES TIMEOUT 1800)

find_program(VALGRIND valgrind)
if(VALGRIND AND NOT PROJECT1_SANITIZE)
  add_test(NAME soak_memcheck_3000_ticks
           COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
                   --suppressions=${CMAKE_CURRENT_LIST_DIR}/system.supp project1_soak 3000)
  set_tests_properties(soak_memcheck_3000_ticks PROPERTIES TIMEOUT 1800)
endif()
