# Makes the Wine prefix of a test run afresh: cmake -DPREFIX=... -DWINEBOOT=... -P MakePrefix.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${WINEBOOT} --init RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${PREFIX}/system.reg)
  message(FATAL_ERROR "wineboot --init could not make the Wine prefix ${PREFIX} (${result})")
endif()
