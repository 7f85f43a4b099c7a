# suite.cmake: the suite of the Windows build, under Wine. The configure
# preset "wine" points ORVANELLE_WINDOWS at build/windows (made by the
# workflow "windows"); tests/CMakeLists.txt then includes this file in place
# of the Linux suite. The test programs stay Linux programs: the driver of
# tests/moteur.hpp starts orvanelle.exe through wine, so the groups that
# drive the binary run unchanged against it, and see the same bytes on stdout
# and in the log; the platform calls run in a program of their own
# (essai_plateforme.exe). Left out: the in-process groups (they test the Linux build
# of the core) and the two that need POSIX means around the binary (resource
# limits that Wine's own threads and files trip over: SansFil, DisquePlein).
# The perft suite runs through orvanelle-perft.exe, the bench signature
# through orvanelle-bench.exe. Label windows.
#
# Wine keeps its state in WINEPREFIX (build/wine/prefixe, set by the test
# preset with WINEDEBUG=-all). The first test starts one wineserver for the
# whole run, its output into a log file, and makes the prefix; the last one
# stops it. Without that, the wine process that happens to start the server
# hands it its output pipes, and that engine's output seems to go on until
# the server ends.

foreach(f ${ORVANELLE_MOTEUR} ${ORVANELLE_WINDOWS}/tools/orvanelle-perft.exe ${ORVANELLE_WINDOWS}/tools/orvanelle-bench.exe
          ${ORVANELLE_WINDOWS}/essai_plateforme.exe)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: build the Windows binaries first (cmake --workflow --preset windows)")
  endif()
endforeach()
find_program(ORVANELLE_WINE_TROUVE ${ORVANELLE_LANCEUR})
if(NOT ORVANELLE_WINE_TROUVE)
  message(FATAL_ERROR "${ORVANELLE_LANCEUR} not found (Debian: wine, wine64)")
endif()

get_filename_component(ORVANELLE_WINE_DOSSIER ${ORVANELLE_WINE_TROUVE} DIRECTORY)
find_program(ORVANELLE_WINESERVER NAMES wineserver HINTS ${ORVANELLE_WINE_DOSSIER} /usr/lib/wine)
# (sh -c 'SCRIPT' sh WINESERVER WINE LOG: the server needs the prefix's
# folder; it and the prefix's services write into LOG, shown when they fail)
add_test(NAME windows.demarrer-wine
         COMMAND sh -c "{ mkdir -p \"\${WINEPREFIX:-$HOME/.wine}\" && \"$1\" -p && \"$2\" wineboot --init; } </dev/null >\"$3\" 2>&1 || { cat \"$3\"; exit 1; }"
                 sh ${ORVANELLE_WINESERVER} ${ORVANELLE_LANCEUR} ${CMAKE_CURRENT_BINARY_DIR}/demarrer-wine.log)
add_test(NAME windows.arreter-wine COMMAND sh -c "'${ORVANELLE_WINESERVER}' -k; exit 0")
set_tests_properties(windows.demarrer-wine PROPERTIES FIXTURES_SETUP wine LABELS windows TIMEOUT 300)
set_tests_properties(windows.arreter-wine PROPERTIES FIXTURES_CLEANUP wine LABELS windows TIMEOUT 60)

# orvanelle_tests_windows(NAME FILTER source...): a GoogleTest program of the
# Linux suite, only its tests that match FILTER (GoogleTest's syntax).
function(orvanelle_tests_windows nom filtre)
  add_executable(${nom} ${ARGN})
  target_link_libraries(${nom} PRIVATE orvanelle_core orvanelle_moteur GTest::gtest GTest::gtest_main)
  target_compile_definitions(${nom} PRIVATE ORVANELLE_DONNEES="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${nom} TEST_FILTER ${filtre} TEST_PREFIX windows. DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 LABELS windows FIXTURES_REQUIRED wine)
endfunction()

orvanelle_tests_windows(test_accueil "*" test_accueil.cpp)
orvanelle_tests_windows(test_fumee "Fumee.*" test_fumee.cpp)
target_compile_definitions(test_fumee PRIVATE ORVANELLE_ASSERTIONS_ATTENDUES=0)
orvanelle_tests_windows(test_transcripts "*" test_transcripts.cpp)
orvanelle_tests_windows(test_commandes "Commandes.*:SansNew.*:Stress.*" test_commandes.cpp)
orvanelle_tests_windows(test_parties "*" test_parties.cpp)
orvanelle_tests_windows(test_uci "*" test_uci.cpp)
orvanelle_tests_windows(test_fil "*" test_fil.cpp)
orvanelle_tests_windows(test_interface "*" test_interface.cpp)
orvanelle_tests_windows(test_hostile "*" test_hostile.cpp)
orvanelle_tests_windows(test_robustesse "Promotion.*:Resultat.*" test_robustesse.cpp)
orvanelle_tests_windows(test_regles "HorsPlateau.LeMoteurNEnvoieQueDesCoupsLegaux:Moves.*" test_regles.cpp)
orvanelle_tests_windows(test_evaluation "Evaluation.LeMoteurJoueDansUnePositionSurchargee" test_evaluation.cpp)

# The platform calls of the Windows build (tests/plateforme.cmake).
add_test(NAME windows.plateforme
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/essai-plateforme.sh ${CMAKE_CURRENT_BINARY_DIR}/plateforme.txt
                 ${ORVANELLE_LANCEUR} ${ORVANELLE_WINDOWS}/essai_plateforme.exe)
set_tests_properties(windows.plateforme PROPERTIES LABELS windows TIMEOUT 60 FIXTURES_REQUIRED wine)

# The whole perft file, every depth, and the bench signature at depth 5
# (the value tests/bench.cmake keeps): the same counts and the same tree as
# the Linux build.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/bench.cmake ligne REGEX "^set\\(ORVANELLE_BENCH_SIGNATURE_PROFONDEUR_5 ")
string(REGEX MATCH "[0-9]+\\)" signature "${ligne}")
string(REPLACE ")" "" signature "${signature}")
add_test(NAME windows.regles_perft
         COMMAND ${ORVANELLE_LANCEUR} ${ORVANELLE_WINDOWS}/tools/orvanelle-perft.exe
                 --epd ${CMAKE_CURRENT_SOURCE_DIR}/data/perft.epd)
add_test(NAME windows.bench_signature
         COMMAND ${CMAKE_COMMAND} "-DBENCH=${ORVANELLE_LANCEUR}$<SEMICOLON>${ORVANELLE_WINDOWS}/tools/orvanelle-bench.exe"
                 -DPROFONDEUR=5 -DFILS=1 -DATTENDU=${signature}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/bench.cmake)
set_tests_properties(windows.regles_perft windows.bench_signature PROPERTIES LABELS windows TIMEOUT 600 FIXTURES_REQUIRED wine)
