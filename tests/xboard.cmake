# Matches inside the real xboard GUI (headless, under Xvfb) against hoichess,
# four games each with colours alternating, played by tools/xboard-match:
#   xboard-cadence      40 moves in 5 seconds
#   xboard-profondeur   fixed depth ("sd")
#   xboard-temps-fixe   one second per move ("st 1")
#   xboard-detecteur    a faulty engine, once per kind of fault: checks that
#                       the match tool sees each of them and leaves no process
#   xboard-ouvertures-profondeur  fixed depth, from each position of
#                       data/xboard/ouvertures.fen, once with each colour
#   xboard-ouvertures-cadence     40 moves in 5 seconds, from positions 9-14
#                       of the same file, once with each colour
# ouvertures.fen holds 16 positions (one FEN a line), 8 of them with Black to
# move. xboard hands them to the engine in edit mode, which says nothing of
# castling rights or en passant: every castling field is the one the placement
# implies (king and rook on their original squares), with no en-passant
# square and the half-move counter at 0; xboard-match refuses other lines.
#   xboard-gui          the xboard GUI itself, not in match mode, driven by
#                       tools/xboard-gui with xdotool as a person would: a game
#                       with Retract Move, Move Now, Edit Position then play
#                       on, Analysis mode, Machine Black in Edit Game then
#                       Retract Move, Paste Position with an en-passant
#                       capture and without castling rights, Paste Game with
#                       an en-passant capture; checked through xboard's debug
#                       log, the engine's log, and xboard's position against
#                       the engine's board (needs xdotool, xclip, ImageMagick)
#   xboard-gui-maison   two of those scenarios with a hostile ~/.xboardrc in
#                       the user's home (data/xboard/verifier-maison)
#   pychess-gui-setboard, gnome-chess-gui-horloge-cecp and -uci
#                       PyChess and GNOME Chess driven by tools/pychess-gui
#                       and tools/gnome-chess-gui:
#                       set-ups from PyChess's custom-position dialog, and a
#                       whole game on GNOME Chess's one-minute clock at the
#                       README's hardest level (need the GUI, xdotool,
#                       ImageMagick, xclip for PyChess, Stockfish as
#                       GNOME Chess's opponent)
#   xboard-uci-cadence, xboard-uci-profondeur  the engine as a UCI engine,
#                       run by xboard through Debian's polyglot adapter
#                       (xboard -fUCI), at 40 moves in 5 seconds and at a
#                       fixed depth
#   xboard-uci-increment  the same at 3 seconds + 1 a move (xboard -inc 1).
#                       polyglot 2.0.4 turns xboard's "level 0 0:03 1" into
#                       "go wtime W btime B winc 1000 binc 1000", but passes
#                       a fractional increment on as nothing ("level 0 0:05
#                       0.1" gives "go wtime 5000 btime 5000"): increments
#                       of 0.1 s are sent by tools/uci-match (tests/uci.cmake)
# Each fails on an illegal move, a loss on time, a false claim, an engine that
# exits or hangs, or a game that does not end normally. xboard and the other
# GUIs run in a throw-away home of their own: xboard through the library
# orvanelle-maison (tools/maison.cpp), since it takes "~" from the user
# database, not from $HOME. Without xboard, Xvfb
# or hoichess they print a SKIPPED line and are reported as skipped.
#
# In the sanitizer builds only the fixed-depth parts run, at depth 3 (the
# opening match from positions 1-4 only, two UCI games): the instrumented
# engine is many times slower and may lose on time, which is no fault of its
# own.

find_package(Python3 COMPONENTS Interpreter QUIET)

set(ORVANELLE_XBOARD_SORTIE ${CMAKE_BINARY_DIR}/xboard-match)
set(ORVANELLE_XBOARD_OUTIL ${CMAKE_SOURCE_DIR}/tools/xboard-match)
set(ORVANELLE_OUVERTURES ${CMAKE_CURRENT_SOURCE_DIR}/data/xboard/ouvertures.fen)

# Each match and the GUI test start an Xvfb of their own (on a display it
# picks), so they run side by side; a clock game, and the GUI test with its
# clicks, counts as two processors for CTest's scheduling, so that it keeps a
# processor for the engine whatever else runs.
#
# orvanelle_xboard(NAME TIMEOUT CLOCK args...): one match of the tool on the
# freshly built engine, its files in the build tree under xboard-match/NAME.
function(orvanelle_xboard nom delai horloge)
  if(Python3_Interpreter_FOUND)
    add_test(NAME ${nom}
      COMMAND ${Python3_EXECUTABLE} ${ORVANELLE_XBOARD_OUTIL}
              --engine $<TARGET_FILE:orvanelle> --opponent hoichess
              --home-library $<TARGET_FILE:orvanelle-maison>
              --out ${ORVANELLE_XBOARD_SORTIE}/${nom} ${ARGN})
  else()
    add_test(NAME ${nom}
      COMMAND sh -c "echo 'SKIPPED: xboard match (python3 not installed)'; exit 77")
  endif()
  # the tool's own --timeout ends the run first and cleans up after itself
  set_tests_properties(${nom} PROPERTIES LABELS xboard SKIP_RETURN_CODE 77 TIMEOUT ${delai})
  if(horloge)
    set_tests_properties(${nom} PROPERTIES PROCESSORS 2)
  endif()
endfunction()

if(ORVANELLE_SANITISE)
  orvanelle_xboard(xboard-profondeur 300 FALSE --games 4 --depth 3 --tc 40/300 --max-moves 100 --timeout 240)
  orvanelle_xboard(xboard-ouvertures-profondeur 300 FALSE --lpf ${ORVANELLE_OUVERTURES} --positions 1-4
                   --games 8 --depth 3 --tc 40/300 --max-moves 100 --timeout 240)
  orvanelle_xboard(xboard-uci-profondeur 300 FALSE --uci --games 2 --depth 3 --tc 40/300 --max-moves 100
                   --timeout 240)
else()
  orvanelle_xboard(xboard-cadence 260 TRUE --games 4 --tc 40/5 --max-moves 100 --timeout 200)
  orvanelle_xboard(xboard-profondeur 300 FALSE --games 4 --depth 4 --tc 40/300 --max-moves 100 --timeout 240)
  orvanelle_xboard(xboard-temps-fixe 300 TRUE --games 4 --st 1 --max-moves 80 --timeout 240)
  orvanelle_xboard(xboard-ouvertures-profondeur 500 FALSE --lpf ${ORVANELLE_OUVERTURES}
                   --games 32 --depth 4 --tc 40/300 --max-moves 100 --timeout 440)
  orvanelle_xboard(xboard-ouvertures-cadence 500 TRUE --lpf ${ORVANELLE_OUVERTURES} --positions 9-14
                   --games 12 --tc 40/5 --max-moves 100 --timeout 440)
  orvanelle_xboard(xboard-uci-cadence 260 TRUE --uci --games 4 --tc 40/5 --max-moves 100 --timeout 200)
  orvanelle_xboard(xboard-uci-profondeur 300 FALSE --uci --games 4 --depth 4 --tc 40/300 --max-moves 100
                   --timeout 240)
  orvanelle_xboard(xboard-uci-increment 400 TRUE --uci --games 2 --tc 0/3+1 --max-moves 40 --timeout 340)

  if(Python3_Interpreter_FOUND)
    # the faulty engine, copied so that it is executable whatever the checkout
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/data/xboard/moteur-fautif
                   ${ORVANELLE_XBOARD_SORTIE}/moteur-fautif COPYONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    add_test(NAME xboard-detecteur
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/xboard/verifier-detecteur
              ${ORVANELLE_XBOARD_OUTIL} ${ORVANELLE_XBOARD_SORTIE}/moteur-fautif
              ${ORVANELLE_XBOARD_SORTIE}/detecteur)
    set_tests_properties(xboard-detecteur PROPERTIES LABELS xboard SKIP_RETURN_CODE 77 TIMEOUT 200)

    add_test(NAME xboard-gui
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/xboard-gui
              --engine $<TARGET_FILE:orvanelle> --home-library $<TARGET_FILE:orvanelle-maison>
              --out ${ORVANELLE_XBOARD_SORTIE}/gui)
    set_tests_properties(xboard-gui PROPERTIES LABELS "xboard;gui" SKIP_RETURN_CODE 77 TIMEOUT 600 PROCESSORS 2)

    # the user's ~/.xboardrc made hostile (recent engines, an init string of
    # its own), the user's home made xboard's by the preloaded library: the
    # tool must give xboard a home of its own, and reach its menus by their
    # shortcuts
    add_test(NAME xboard-gui-maison
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/xboard/verifier-maison
              ${CMAKE_SOURCE_DIR}/tools/xboard-gui $<TARGET_FILE:orvanelle-maison> $<TARGET_FILE:orvanelle>
              ${ORVANELLE_XBOARD_SORTIE}/gui-maison)
    set_tests_properties(xboard-gui-maison PROPERTIES LABELS "xboard;gui" SKIP_RETURN_CODE 77 TIMEOUT 600
                         PROCESSORS 2)

    # PyChess (CECP): two games from Game > New Game > From Custom Position,
    # the engine to move; the position must come by setboard with its FEN,
    # and the engine must not castle without the right, nor take en passant
    # where the FEN gives no square
    add_test(NAME pychess-gui-setboard
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pychess-gui
              --engine $<TARGET_FILE:orvanelle> --out ${ORVANELLE_XBOARD_SORTIE}/pychess-setboard
              "--setup=4rkr1/4p1p1/8/8/8/8/8/4K2R w - - 0 1:e1g1"
              "--setup=4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1:e5d6")
    # GNOME Chess: one whole game on its shortest clock (one minute), at the
    # hardest level of the README's entry, CECP and UCI; a loss on time fails
    foreach(protocole cecp uci)
      add_test(NAME gnome-chess-gui-horloge-${protocole}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gnome-chess-gui --games 1
                --protocol ${protocole} --engine $<TARGET_FILE:orvanelle>
                --out ${ORVANELLE_XBOARD_SORTIE}/gnome-horloge-${protocole})
      set_tests_properties(gnome-chess-gui-horloge-${protocole} PROPERTIES PROCESSORS 2)
    endforeach()
    set_tests_properties(pychess-gui-setboard gnome-chess-gui-horloge-cecp gnome-chess-gui-horloge-uci
                         PROPERTIES LABELS "xboard;gui" SKIP_RETURN_CODE 77 TIMEOUT 400)
  endif()
endif()
