# outils.cmake: the developer tools that the GUI tests stand on, checked
# without a GUI. cecp-tee-signaux: tools/cecp-tee, the relay between a GUI
# and the engine, ended by SIGTERM (as GNOME Chess ends it), SIGHUP, quit
# and the end of its input, under CECP and UCI (tests/verifier-tee).
# Label outils.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME cecp-tee-signaux
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/verifier-tee ${PROJECT_SOURCE_DIR}/tools/cecp-tee
                   $<TARGET_FILE:orvanelle> ${CMAKE_BINARY_DIR}/cecp-tee)
  set_tests_properties(cecp-tee-signaux PROPERTIES LABELS outils TIMEOUT 120)
endif()
