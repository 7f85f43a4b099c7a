# xboard-match (a Python script, nothing to build or install) plays the engine
# against another one inside the real xboard GUI, headless; see
# tools/xboard-match --help. The target below runs a longer match on the
# freshly built engine by hand: cmake --build DIR --target match-xboard
# (10 games at 40 moves in 10 seconds against hoichess, files in
# DIR/xboard-match/manuel). It is not part of the default build.
# match-ouvertures: 20 games at 40 moves in 10 seconds against hoichess from
# the first 10 positions of tests/data/xboard/ouvertures.fen, each with both
# colours (files in DIR/xboard-match/ouvertures); it must end with
# "illegal 0  forfeit 0  crash 0".
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_custom_target(match-xboard
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/xboard-match
            --engine $<TARGET_FILE:orvanelle> --games 10 --tc 40/10
            --out ${CMAKE_BINARY_DIR}/xboard-match/manuel
    DEPENDS orvanelle
    USES_TERMINAL
    COMMENT "10 games against hoichess inside xboard")
  add_custom_target(match-ouvertures
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/xboard-match
            --engine $<TARGET_FILE:orvanelle> --games 20 --tc 40/10
            --lpf ${CMAKE_SOURCE_DIR}/tests/data/xboard/ouvertures.fen --positions 1-10
            --out ${CMAKE_BINARY_DIR}/xboard-match/ouvertures
    DEPENDS orvanelle
    USES_TERMINAL
    COMMENT "20 games against hoichess inside xboard, from 10 opening positions")
endif()
