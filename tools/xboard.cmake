# xboard-match (a Python script, nothing to build or install) plays the engine
# against another one inside the real xboard GUI, headless; see
# tools/xboard-match --help. The target below runs a longer match on the
# freshly built engine by hand: cmake --build DIR --target match-xboard
# (10 games at 40 moves in 10 seconds against hoichess, files in
# DIR/xboard-match/manuel). It is not part of the default build.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_custom_target(match-xboard
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/xboard-match
            --engine $<TARGET_FILE:orvanelle> --games 10 --tc 40/10
            --out ${CMAKE_BINARY_DIR}/xboard-match/manuel
    DEPENDS orvanelle
    USES_TERMINAL
    COMMENT "10 games against hoichess inside xboard")
endif()
