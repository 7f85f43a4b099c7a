# windows.cmake: what the Windows build installs and packs. The release
# artefact is one zip (CPack): orvanelle.exe, which needs no DLL beside it,
# README.txt, written for Windows users (data/windows/README.txt), and the
# manual page rendered as plain text (orvanelle.txt), both with Windows line
# ends, in one folder. cmake --workflow --preset windows cross-compiles it on
# Debian and makes build/windows/orvanelle-VERSION-windows-x86_64.zip;
# tests/windows/verifier-zip checks it (.ci/steps/windows.sh).

find_program(ORVANELLE_GROFF groff)
if(NOT ORVANELLE_GROFF)
  message(FATAL_ERROR "groff not found (Debian: groff-base): the zip holds the manual page rendered as text")
endif()
# Plain ASCII text: no SGR escapes (-c), no overstriking for bold,
# underline or anything else (-b -u -o).
set(ORVANELLE_MANUEL_TEXTE ${CMAKE_CURRENT_BINARY_DIR}/orvanelle.txt)
add_custom_command(OUTPUT ${ORVANELLE_MANUEL_TEXTE}
  COMMAND ${ORVANELLE_GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${PROJECT_SOURCE_DIR}/doc/orvanelle.6
          > ${ORVANELLE_MANUEL_TEXTE}.lf
  COMMAND ${CMAKE_COMMAND} -DENTREE=${ORVANELLE_MANUEL_TEXTE}.lf -DSORTIE=${ORVANELLE_MANUEL_TEXTE}
          -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/orvanelle.6 ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  COMMENT "manual page as text")
add_custom_target(manuel-texte ALL DEPENDS ${ORVANELLE_MANUEL_TEXTE})

# The README of the zip, its title with the version.
set(ORVANELLE_README_WINDOWS ${CMAKE_CURRENT_BINARY_DIR}/README.txt)
string(REGEX REPLACE "." "=" ORVANELLE_SOULIGNE "Orvanelle ${ORVANELLE_VERSION} for Windows")
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt ${ORVANELLE_README_WINDOWS} @ONLY NEWLINE_STYLE CRLF)

# The platform calls in a program of their own, for the suite under Wine
# (tests/plateforme.cmake); not installed.
add_executable(essai_plateforme ${PROJECT_SOURCE_DIR}/tests/essai_plateforme.cpp)
target_link_libraries(essai_plateforme PRIVATE orvanelle_core)

install(TARGETS orvanelle RUNTIME DESTINATION .)
install(FILES ${ORVANELLE_README_WINDOWS} ${ORVANELLE_MANUEL_TEXTE} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME orvanelle)
set(CPACK_PACKAGE_VENDOR "the Orvanelle developers")
set(CPACK_PACKAGE_FILE_NAME orvanelle-${ORVANELLE_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
