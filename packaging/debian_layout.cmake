# Run by CPack on the staged files before it makes the Debian package: the engine goes to
# /usr/games, as Debian keeps games.
foreach(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY})
  if(EXISTS ${root}/usr/bin/pendulum)
    file(MAKE_DIRECTORY ${root}/usr/games)
    file(RENAME ${root}/usr/bin/pendulum ${root}/usr/games/pendulum)
  endif()
endforeach()
