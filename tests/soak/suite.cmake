# The long headless run of the whole program, and a shorter one under valgrind.
add_executable(project1_soak ${CMAKE_CURRENT_LIST_DIR}/Soak.cpp)
target_link_libraries(project1_soak PRIVATE project1_app project1_platform_sdl project1_sdl2)

if(PROJECT1_SANITIZE)
  # The sanitizers' own allocator holds on to freed memory: no resident-memory bound here.
  add_test(NAME soak_200000_ticks COMMAND project1_soak 200000)
else()
  add_test(NAME soak_200000_ticks COMMAND project1_soak 200000 --rss-limit-kb 1024)
  find_program(VALGRIND valgrind)
  if(VALGRIND)
    add_test(NAME soak_memcheck_3000_ticks
             COMMAND ${VALGRIND} --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
                     --suppressions=${CMAKE_CURRENT_LIST_DIR}/system.supp $<TARGET_FILE:project1_soak> 3000)
    set_tests_properties(soak_memcheck_3000_ticks PROPERTIES TIMEOUT 1800 LABELS soak)
  endif()
endif()
set_tests_properties(soak_200000_ticks PROPERTIES TIMEOUT 2400 LABELS soak)
