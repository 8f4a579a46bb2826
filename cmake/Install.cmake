# Installs the engine and the tools into PREFIX/bin and the bundled sample game (when the build
# makes one) into PREFIX/share/pendulum/sample-game, where the installed pendulum looks for it,
# with a desktop entry and its icon. The Debian package (cpack, or `ninja package`) is made from
# the same rules.
include(GNUInstallDirs)

install(TARGETS pendulum pendulum-eri pendulum-mio pendulum-map RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(TARGET sample_game)
  # The game's data folder, as the build makes it.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/sample-game/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pendulum/sample-game)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/pendulum.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/sample-game/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
          RENAME pendulum.png)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pendulum)
set(CPACK_PACKAGE_VENDOR "Pendulum developers")
set(CPACK_PACKAGE_CONTACT "Pendulum developers <pendulum@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data-driven 2D vertical-scrolling action game engine")
set(CPACK_PACKAGE_DESCRIPTION
    "Pendulum runs game folders of text command files, motion scripts, ERI pictures, MIO sounds and\nmaps in a 640x480 SDL2 window, and comes with content tools (pendulum-eri, pendulum-mio,\npendulum-map).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text renderer falls back to a Japanese gothic face when the game's font is not installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_STRIP_FILES ON)
include(CPack)
