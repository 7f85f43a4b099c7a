# bilan.cmake: the last step of the README's test command (the test preset
# "bilan"): a summary of the tests the steps "rapide" and "interfaces"
# skipped, and why. It reads their JUnit files, so it runs alone, after them;
# the other test presets leave it out (label bilan).
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME bilan
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/bilan-sauts
                   ${CMAKE_BINARY_DIR}/rapide.xml ${CMAKE_BINARY_DIR}/interfaces.xml)
else()
  add_test(NAME bilan COMMAND ${CMAKE_COMMAND} -E echo "bilan: python3 not installed, no summary of skipped tests")
endif()
set_tests_properties(bilan PROPERTIES LABELS bilan)

# The workflow stops at its first step that fails, and its summary step
# never runs then: after each ctest run in this tree, bilan-sauts --apres
# prints the summary when the run was a step of the workflow (the presets
# rapide and interfaces name themselves in ORVANELLE_BILAN) and it failed.
if(Python3_Interpreter_FOUND)
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
       "set(CTEST_CUSTOM_POST_TEST \"\\\"${Python3_EXECUTABLE}\\\" \\\"${CMAKE_CURRENT_SOURCE_DIR}/bilan-sauts\\\" --apres \\\"${CMAKE_BINARY_DIR}\\\"\")\n")
endif()
