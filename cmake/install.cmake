# install.cmake: installs the engine the way Debian's chess engines are
# installed: the binary in games/ (ORVANELLE_BINDIR, set beside the binary's
# install() in the top-level CMakeLists.txt), the manual page in section 6,
# and an entry of xboard's engine list: a plugin file in
# share/games/plugins/xboard/ and a 100 x 50 logo in share/games/plugins/logos/.
# xboard reads the plugin folders of /usr/share and /usr/local/share at start
# and adds every engine installed since it last saved its settings.
#
# The plugin file's command line is "cd . -firstScoreAbs true;orvanelle".
# xboard splits a leading "cd DIR;" off the command and writes the engine-list
# line as "COMMAND -fd DIR", DIR unquoted, so the line becomes
#   orvanelle -fd . -firstScoreAbs true
# and xboard parses it as options whenever the engine is loaded from the list:
# the engine's working folder is xboard's own (as without the "cd"), and its
# scores, which are from White's side, keep their sign when it plays Black.
#
# Run as a script, it checks an install instead:
#   cmake -DCONSTRUCTION=BUILD_DIR -DPREFIXE=DIR -P cmake/install.cmake
# installs BUILD_DIR into DIR and checks the files, the plugin entry and the
# manual page (rendered by groff without warnings, when groff is there).

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(ORVANELLE_PLUGINS ${CMAKE_INSTALL_DATAROOTDIR}/games/plugins)
  if(NOT ORVANELLE_DEBIAN)  # the Debian package holds it compressed (cmake/debian.cmake)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/../doc/orvanelle.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endif()
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../data/orvanelle.eng DESTINATION ${ORVANELLE_PLUGINS}/xboard)
  # xboard takes a plugin file for new when it is younger than the user's
  # saved settings; install keeps the source's date, so date it now.
  install(CODE "file(TOUCH \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANELLE_PLUGINS}/xboard/orvanelle.eng\")")
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../data/orvanelle.png DESTINATION ${ORVANELLE_PLUGINS}/logos)

  if(ORVANELLE_SUITE AND NOT ORVANELLE_WINDOWS)  # not in the suite of the Windows build
    add_test(NAME installation
             COMMAND ${CMAKE_COMMAND} -DCONSTRUCTION=${CMAKE_BINARY_DIR}
                     -DPREFIXE=${CMAKE_BINARY_DIR}/installation-essai
                     -DBINDIR=${ORVANELLE_BINDIR} -DMANDIR=${CMAKE_INSTALL_MANDIR}
                     -DDATADIR=${CMAKE_INSTALL_DATAROOTDIR} -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
  return()
endif()

# ---- script mode: install into a fresh folder and check what landed there

if(NOT BINDIR)
  set(BINDIR games)
endif()
if(NOT MANDIR)
  set(MANDIR share/man)
endif()
if(NOT DATADIR)
  set(DATADIR share)
endif()

file(REMOVE_RECURSE ${PREFIXE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CONSTRUCTION} --prefix ${PREFIXE}
                RESULT_VARIABLE code OUTPUT_QUIET)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${code})")
endif()

foreach(f ${BINDIR}/orvanelle ${MANDIR}/man6/orvanelle.6 ${DATADIR}/games/plugins/xboard/orvanelle.eng
          ${DATADIR}/games/plugins/logos/orvanelle.png)
  if(NOT EXISTS ${PREFIXE}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The installed binary runs and answers (its log goes into the prefix).
file(WRITE ${PREFIXE}/entree.txt "ping 1\nquit\n")
execute_process(COMMAND ${PREFIXE}/${BINDIR}/orvanelle INPUT_FILE ${PREFIXE}/entree.txt
                WORKING_DIRECTORY ${PREFIXE} TIMEOUT 30 RESULT_VARIABLE code OUTPUT_VARIABLE sortie)
if(NOT code EQUAL 0 OR NOT sortie STREQUAL "pong 1\n")
  message(FATAL_ERROR "the installed ${BINDIR}/orvanelle does not answer: ${code} '${sortie}'")
endif()

# The plugin file as xboard reads it: the header line xboard looks for
# (its fixed words, then a MAJOR.MINOR version), then the command that
# starts the engine, then the variants it plays, chess among them. The command, read as xboard does ("cd DIR;" split off, DIR appended
# as " -fd DIR"), gives an engine-list line that starts the installed binary
# by its name (found on the PATH) and tells xboard the scores are White's.
file(STRINGS ${PREFIXE}/${DATADIR}/games/plugins/xboard/orvanelle.eng lignes)
list(LENGTH lignes n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "the plugin file has ${n} lines, not 3")
endif()
list(GET lignes 0 entete)
list(GET lignes 1 commande)
list(GET lignes 2 variantes)
if(NOT entete MATCHES "^plugin spec [0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "plugin file header: '${entete}'")
endif()
set(ligneListe "${commande}")
if(commande MATCHES "^cd ([^;]*);(.*)$")
  set(ligneListe "${CMAKE_MATCH_2} -fd ${CMAKE_MATCH_1}")
endif()
if(NOT ligneListe MATCHES "^orvanelle( |$)")
  message(FATAL_ERROR "plugin file command '${commande}' does not start the installed binary by its name")
endif()
if(NOT ligneListe MATCHES " -firstScoreAbs true( |$)")
  message(FATAL_ERROR "plugin file command '${commande}' gives the engine-list line '${ligneListe}', "
                      "without -firstScoreAbs true")
endif()
if(NOT variantes MATCHES "(^|,)chess(,|$)")
  message(FATAL_ERROR "plugin file variants '${variantes}' lack chess")
endif()

# The logo: a PNG of 100 x 50 pixels, the size xboard's logos have.
file(READ ${PREFIXE}/${DATADIR}/games/plugins/logos/orvanelle.png tete LIMIT 24 HEX)
if(NOT tete STREQUAL "89504e470d0a1a0a0000000d494844520000006400000032")
  message(FATAL_ERROR "the logo is no 100 x 50 PNG: ${tete}")
endif()

# The manual page renders without a warning.
find_program(GROFF groff)
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -ww ${PREFIXE}/${MANDIR}/man6/orvanelle.6
                  RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE avertissements)
  if(NOT code EQUAL 0 OR NOT avertissements STREQUAL "")
    message(FATAL_ERROR "groff on the manual page: ${avertissements}")
  endif()
else()
  message(STATUS "groff not found: the manual page was not rendered")
endif()
file(REMOVE_RECURSE ${PREFIXE})
message(STATUS "install checked")
