# plateforme.cmake: the calls of src/plateforme.hpp in a process of their own
# (tests/essai_plateforme.cpp), run by tests/essai-plateforme.sh with a pipe
# on its standard input and its standard output compared byte for byte. The
# Windows build makes the same program as an .exe (cmake/windows.cmake),
# which tests/windows/suite.cmake runs the same way under Wine.
if(NOT ORVANELLE_WINDOWS)
  add_executable(essai_plateforme essai_plateforme.cpp)
  target_link_libraries(essai_plateforme PRIVATE orvanelle_core)
  add_test(NAME plateforme
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/essai-plateforme.sh ${CMAKE_CURRENT_BINARY_DIR}/plateforme.txt
                   $<TARGET_FILE:essai_plateforme>)
  set_tests_properties(plateforme PROPERTIES TIMEOUT 60)
endif()
