# The rules: move lists and their order, castling, attack test and legality
# filter, end of the game, crowded and king-less set-ups, the "moves" listing.
orvanelle_tests(test_regles test_regles.cpp)
if(ORVANELLE_SANITISE)
  target_compile_definitions(test_regles PRIVATE ORVANELLE_SANITISE=1)
endif()

# The perft counts of tests/data/perft.epd up to depth 4, under a second in a
# Release build; the sanitizer builds stop at depth 3. The whole file (depths
# 5 and 6, a second or two) is checked by hand: orvanelle-perft --epd tests/data/perft.epd
if(ORVANELLE_SANITISE)
  set(ORVANELLE_PERFT_PROFONDEUR 3)
else()
  set(ORVANELLE_PERFT_PROFONDEUR 4)
endif()
add_test(NAME regles_perft
         COMMAND $<TARGET_FILE:orvanelle-perft> --epd ${CMAKE_CURRENT_SOURCE_DIR}/data/perft.epd
                 --max-depth ${ORVANELLE_PERFT_PROFONDEUR})
set_tests_properties(regles_perft PROPERTIES LABELS perft TIMEOUT 300)

# The same counts against Stockfish's own perft, at small depths, when it is
# installed (the script exits 77 otherwise, reported as skipped). The times
# it prints are not looked at here.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME regles_perft_stockfish
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/perft-vs-stockfish --runs 1
                   --perft $<TARGET_FILE:orvanelle-perft>
                   --case start 4 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
                   --case kiwipete 3 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
                   --case pos3 4 "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
                   --case pos4 3 "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
                   --case pos5 3 "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
                   --case echecs 3 "8/8/8/KPp4r/8/8/8/7k w - c6 0 1")
  set_tests_properties(regles_perft_stockfish PROPERTIES LABELS perft TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
