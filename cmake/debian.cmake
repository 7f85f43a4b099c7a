# debian.cmake: the Debian package, made by CPack's DEB generator.
# cmake --workflow --preset deb configures build/deb with the prefix /usr and
# ORVANELLE_DEBIAN on, builds, and makes build/deb/orvanelle_VERSION_ARCH.deb:
# what cmake/install.cmake installs, laid out as Debian's chess engines are
# (/usr/games/orvanelle, the manual page in section 6, xboard's engine-list
# entry and logo under /usr/share/games/plugins), the manual page and the
# changelog compressed and the copyright file beside them as Debian's policy
# asks, the binary stripped, the dependencies computed by dpkg-shlibdeps
# (Debian: dpkg-dev). The version is the engine's (ORVANELLE_VERSION).
# .ci/steps/deb.sh checks the package (tests/verifier-deb).

find_program(ORVANELLE_GZIP gzip REQUIRED)
find_program(ORVANELLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT ORVANELLE_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps not found (Debian: dpkg-dev): the package's dependencies are computed with it")
endif()

set(ORVANELLE_MAINTENEUR "The Orvanelle developers <maintainers@users.noreply.c-seed-08cbffb9.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(ORVANELLE_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvanelle)

# The manual page and the changelog, compressed without a name or a date in
# the gzip header (-n), so that the same sources give the same files.
string(TIMESTAMP ORVANELLE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/orvanelle.6.gz
  COMMAND ${ORVANELLE_GZIP} -9nc ${PROJECT_SOURCE_DIR}/doc/orvanelle.6 > ${CMAKE_CURRENT_BINARY_DIR}/debian/orvanelle.6.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/orvanelle.6
  COMMENT "manual page, compressed")
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${ORVANELLE_GZIP} -9nc ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog > ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  COMMENT "changelog, compressed")
add_custom_target(debian-fichiers ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/orvanelle.6.gz
                                              ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/orvanelle.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz ${PROJECT_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${ORVANELLE_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanelle)
set(CPACK_PACKAGE_VERSION ${ORVANELLE_VERSION})
set(CPACK_PACKAGE_VENDOR "the Orvanelle developers")
set(CPACK_PACKAGE_CONTACT "${ORVANELLE_MAINTENEUR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small chess engine for xboard and UCI interfaces")
set(CPACK_PACKAGE_DESCRIPTION
"Orvanelle is a small chess engine. A chess GUI starts it and talks to it
through the xboard/WinBoard protocol (version 2), or through UCI when the
session opens with the uci command. It plays standard chess, searches with
iterative deepening over a material evaluation, and varies its play from
game to game.

The package puts the engine in xboard's engine list, so that xboard offers
it at its next start; PyChess, GNOME Chess and other GUIs can run
/usr/games/orvanelle too. Each run writes a log, orvanelle32.log, in the
engine's working directory.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | pychess | gnome-chess")
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xboard, pychess, gnome-chess")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
