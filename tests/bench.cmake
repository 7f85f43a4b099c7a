# bench.cmake: the bench signature test. orvanelle-bench searches its fixed
# positions and prints the total number of alphabeta calls; that number must
# stay the one recorded here. A change of the search or of the move generator
# that visits a different tree changes it: if the change is meant, record the
# new number below and say why in the commit.
#
# The search gives the same tree on any number of threads: the signature is
# checked on 1, 2, 4 and 8.
#
# Included by tests/CMakeLists.txt, it registers the tests; run with
# `cmake -P` by them, it runs the bench and compares.

# Expected signatures, one per depth the test runs at.
set(ORVANELLE_BENCH_SIGNATURE_PROFONDEUR_5 26765255)  # optimised builds
set(ORVANELLE_BENCH_SIGNATURE_PROFONDEUR_4 1193557)   # sanitizer and Debug builds

if(CMAKE_SCRIPT_MODE_FILE)
  # Test mode: BENCH (the binary), PROFONDEUR, FILS and ATTENDU come with -D.
  execute_process(
    COMMAND ${BENCH} --depth ${PROFONDEUR} --threads ${FILS} --signature-only
    RESULT_VARIABLE code
    OUTPUT_VARIABLE sortie
    ERROR_VARIABLE erreurs
    TIMEOUT 600)
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "orvanelle-bench failed (${code}):\n${sortie}${erreurs}")
  endif()
  if(NOT sortie MATCHES "^signature ([0-9]+)\n$")
    message(FATAL_ERROR "orvanelle-bench printed no signature line:\n${sortie}${erreurs}")
  endif()
  set(obtenu ${CMAKE_MATCH_1})
  if(NOT obtenu STREQUAL ATTENDU)
    message(FATAL_ERROR
      "bench signature at depth ${PROFONDEUR} on ${FILS} thread(s) changed: expected ${ATTENDU}, got ${obtenu}.\n"
      "The search now visits a different tree. If that is meant, record ${obtenu} "
      "in tests/bench.cmake.")
  endif()
  message(STATUS "bench signature at depth ${PROFONDEUR} on ${FILS} thread(s): ${obtenu}")
  return()
endif()

# Registration: depth 5 takes a few seconds when optimised; sanitizer and
# unoptimised builds run depth 4, some twenty times fewer nodes.
if(ORVANELLE_SANITISE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ORVANELLE_BENCH_PROFONDEUR 4)
else()
  set(ORVANELLE_BENCH_PROFONDEUR 5)
endif()
foreach(fils 1 2 4 8)
  if(fils EQUAL 1)
    set(nom bench_signature)
  else()
    set(nom bench_signature_${fils}_fils)
  endif()
  add_test(NAME ${nom}
    COMMAND ${CMAKE_COMMAND}
      -DBENCH=$<TARGET_FILE:orvanelle-bench>
      -DPROFONDEUR=${ORVANELLE_BENCH_PROFONDEUR}
      -DFILS=${fils}
      -DATTENDU=${ORVANELLE_BENCH_SIGNATURE_PROFONDEUR_${ORVANELLE_BENCH_PROFONDEUR}}
      -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(${nom} PROPERTIES LABELS bench TIMEOUT 600)
endforeach()
