# accueil.cmake: the first hour of a new user. The command line (--help,
# --version, other arguments) and the seed of engines started together,
# through the binary; the README's build command on a machine without
# GoogleTest and Google Benchmark (the packages hidden from a fresh
# configure of this source tree, which must still build and start the
# engine and its tools: some 30 s of building); the README's PyChess and
# GNOME Chess set-ups as printed, read by the GUIs' own code
# (tests/verifier-readme; skipped without them). Label accueil.
#
# Run with `cmake -P` by that test (SOURCE, DOSSIER, GENERATEUR with -D), it
# configures, builds and starts the engine.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE ${DOSSIER})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${DOSSIER} -G ${GENERATEUR}
                          -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                          -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
                  RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "configure without GoogleTest failed (${code}):\n${sortie}${erreurs}")
  endif()
  # the one clear message for each missing package, and no test suite
  foreach(attendu "GoogleTest not found \\(Debian: libgtest-dev\\)" "Google Benchmark not found")
    if(NOT erreurs MATCHES "${attendu}")
      message(FATAL_ERROR "configure without GoogleTest said nothing like '${attendu}':\n${erreurs}")
    endif()
  endforeach()
  if(EXISTS ${DOSSIER}/tests)
    message(FATAL_ERROR "the test suite is configured without GoogleTest")
  endif()
  cmake_host_system_information(RESULT coeurs QUERY NUMBER_OF_LOGICAL_CORES)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${DOSSIER} -j ${coeurs}
                  RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "build without GoogleTest failed (${code}):\n${sortie}${erreurs}")
  endif()
  foreach(binaire orvanelle tools/orvanelle-perft tools/orvanelle-bench)
    if(NOT EXISTS ${DOSSIER}/${binaire})
      message(FATAL_ERROR "not built without GoogleTest: ${binaire}")
    endif()
  endforeach()
  file(WRITE ${DOSSIER}/entree.txt "ping 1\nquit\n")
  execute_process(COMMAND ${DOSSIER}/orvanelle INPUT_FILE ${DOSSIER}/entree.txt WORKING_DIRECTORY ${DOSSIER}
                  TIMEOUT 30 RESULT_VARIABLE code OUTPUT_VARIABLE sortie)
  if(NOT code EQUAL 0 OR NOT sortie STREQUAL "pong 1\n")
    message(FATAL_ERROR "the engine built without GoogleTest does not answer: ${code} '${sortie}'")
  endif()
  file(REMOVE_RECURSE ${DOSSIER})
  message(STATUS "built and started without GoogleTest and Google Benchmark")
  return()
endif()

orvanelle_tests(test_accueil test_accueil.cpp)

add_test(NAME accueil-sans-googletest
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DDOSSIER=${CMAKE_BINARY_DIR}/sans-googletest
                 -DGENERATEUR=${CMAKE_GENERATOR} -P ${CMAKE_CURRENT_LIST_FILE})
set_tests_properties(accueil-sans-googletest PROPERTIES LABELS accueil TIMEOUT 600 PROCESSORS 4)

find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME accueil-readme-guis
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/verifier-readme ${PROJECT_SOURCE_DIR}/README.md
                   $<TARGET_FILE:orvanelle> ${CMAKE_BINARY_DIR}/readme-guis)
  set_tests_properties(accueil-readme-guis PROPERTIES LABELS accueil SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
