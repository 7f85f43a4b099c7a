# Matches under tools/uci-match, a UCI referee of our own with a real clock
# that sends increments (winc/binc), which polyglot drops (see xboard.cmake):
#   uci-match-increment  4 games at 1 s + 0.1 s against Stockfish at Skill
#                        Level 0, two at once; fails on a flag, an illegal
#                        move (Stockfish's perft 1 is the rule), an engine
#                        that exits, hangs or does not leave on quit
#   uci-delai-interface  2 games at 1 minute against Stockfish, the referee
#                        charging each move 0.15 s more, as an interface that
#                        takes its own time on every move: the engine's clock
#                        never falls below half a second
#   uci-arbitre          the referee itself, against a faulty engine
#                        (data/uci/moteur-fautif) once per kind of fault and
#                        three times without one: the summary, the exit
#                        status, the go lines sent, no process left
# Without Stockfish they print a SKIPPED line and are reported as skipped.
#
# In the sanitizer builds the match runs at 20 s + 0.2 s, 2 games of at most
# 40 moves: the instrumented engine is many times slower.

find_package(Python3 COMPONENTS Interpreter QUIET)

set(ORVANELLE_UCI_SORTIE ${CMAKE_BINARY_DIR}/uci-match)
set(ORVANELLE_UCI_OUTIL ${CMAKE_SOURCE_DIR}/tools/uci-match)

if(Python3_Interpreter_FOUND)
  if(ORVANELLE_SANITISE)
    set(ORVANELLE_UCI_PARTIES --games 2 --tc 20+0.2 --max-moves 40)
  else()
    set(ORVANELLE_UCI_PARTIES --games 4 --concurrency 2 --tc 1+0.1)
  endif()
  add_test(NAME uci-match-increment
    COMMAND ${Python3_EXECUTABLE} ${ORVANELLE_UCI_OUTIL} --engine $<TARGET_FILE:orvanelle>
            ${ORVANELLE_UCI_PARTIES} --out ${ORVANELLE_UCI_SORTIE}/increment)
  # a clock game: keep other tests from taking the engines' CPU
  set_tests_properties(uci-match-increment PROPERTIES LABELS uci SKIP_RETURN_CODE 77 TIMEOUT 600
                       RUN_SERIAL TRUE)

  if(NOT ORVANELLE_SANITISE)
    add_test(NAME uci-delai-interface
      COMMAND ${Python3_EXECUTABLE} ${ORVANELLE_UCI_OUTIL} --engine $<TARGET_FILE:orvanelle>
              --games 2 --concurrency 2 --tc 60 --gui-delay 0.15 --reserve 0.5 --max-moves 80
              --second-options "Skill Level=0,Move Overhead=300" --out ${ORVANELLE_UCI_SORTIE}/delai)
    set_tests_properties(uci-delai-interface PROPERTIES LABELS uci SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
    add_test(NAME uci-arbitre
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/uci/verifier-arbitre
              ${ORVANELLE_UCI_OUTIL} ${CMAKE_CURRENT_SOURCE_DIR}/data/uci/moteur-fautif
              ${ORVANELLE_UCI_SORTIE}/arbitre)
  # its fake engine sleeps to within 0.3 s of its clock: nothing else may take the CPU
  set_tests_properties(uci-arbitre PROPERTIES LABELS uci SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
  endif()
else()
  add_test(NAME uci-match-increment COMMAND sh -c "echo 'SKIPPED: UCI match (python3 not installed)'; exit 77")
  set_tests_properties(uci-match-increment PROPERTIES LABELS uci SKIP_RETURN_CODE 77)
endif()
