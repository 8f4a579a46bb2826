# Installs the engine and the tools into PREFIX/bin with a manual page each, the authors'
# documentation into PREFIX/share/doc/pendulum, and the bundled sample game (when the build makes
# one) into PREFIX/share/pendulum/sample-game, where the installed pendulum looks for it, with a
# desktop entry and its icon. The Debian package (cpack, or `ninja package`) is made from the same
# rules.
include(GNUInstallDirs)

# Whoever builds the package for others sets themselves as its maintainer.
set(PENDULUM_PACKAGER "Pendulum developers <pendulum@localhost>" CACHE STRING
    "Maintainer of the Debian package: Name <address>")

# name|summary for the manual page's NAME line; each program's --help is the page's body.
set(PENDULUM_PROGRAMS
    "pendulum|data-driven 2D vertical-scrolling action game engine"
    "pendulum-eri|convert pictures between PNG and the ERI format"
    "pendulum-mio|convert sounds between WAV and the MIO format"
    "pendulum-map|build map files from text grids and print them"
    "pendulum-check|check a game folder's data files and report every mistake"
    "pendulum-docs|print the keyword reference of the data language"
    "pendulum-new|add an enemy or a stage to a game folder with the next free numbers")

set(_man_pages)
foreach(entry ${PENDULUM_PROGRAMS})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 program)
  list(GET entry 1 summary)
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The game engine's page is in the games section, the tools' in the commands section.
  if(program STREQUAL "pendulum")
    set(section 6)
  else()
    set(section 1)
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${program}.${section}.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            "-DSUMMARY=${summary}" -DVERSION=${PROJECT_VERSION} -DSECTION=${section} -DOUT=${page}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Manual page of ${program}"
    VERBATIM)
  list(APPEND _man_pages ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${_man_pages})

# The authors' documentation, with the licence notice and change log a Debian package carries.
install(FILES README.md docs/data-language.md docs/keywords.md docs/reference.md docs/tutorial.md
        packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${_changelog}
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${_changelog})
install(FILES ${_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME pendulum)

if(TARGET sample_game)
  # The game's data folder, as the build makes it.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/sample-game/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pendulum/sample-game)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/pendulum.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/sample-game/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
          RENAME pendulum.png)
  install(FILES ${CMAKE_BINARY_DIR}/sample-game/icon.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME pendulum.png)
  foreach(size 16 32 48 64 128)
    install(FILES ${CMAKE_BINARY_DIR}/sample-media/art/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pendulum.png)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendulum)
set(CPACK_PACKAGE_VENDOR "Pendulum developers")
set(CPACK_PACKAGE_CONTACT "${PENDULUM_PACKAGER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data-driven 2D vertical-scrolling action game engine")
set(CPACK_PACKAGE_DESCRIPTION
    "Pendulum runs game folders of text command files, motion scripts, ERI\npictures, MIO sounds and maps in a 640x480 SDL2 window. It comes with the\nsample game PENDULUM RISE and with tools for game authors: picture, sound\nand map converters, a checker of game folders, and their manual pages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text renderer falls back to a Japanese gothic face when the game's font is not installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_STRIP_FILES ON)
# Debian keeps games in /usr/games: the package moves the engine there (the tools stay in
# /usr/bin); it finds its sample game in /usr/share all the same.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian_layout.cmake)
include(CPack)
