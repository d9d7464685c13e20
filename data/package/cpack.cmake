# `make package` (cpack in the build folder): the Debian package
# torvel_VERSION_ARCH.deb of what `cmake --install` puts in place below /usr,
# the programs stripped, its Depends computed from the programs' libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TORVEL developers")
set(CPACK_PACKAGE_CONTACT "The TORVEL developers <${TORVEL_CONTACT_MAIL}>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TORVEL_HOME_PAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person viewer of a small world of rooms")
set(CPACK_PACKAGE_DESCRIPTION [=[
TORVEL shows a small world of rooms joined by openings from the inside, as
you walk through it, the way a PC of the VGA era showed it: a title screen
and a quality prompt on an 80x25 text console, a 320x200 picture in 256
colours drawn by a column ray caster, mouse and arrow-key controls, and the
frame rates on a closing screen.

The menu entry (torvel-demo) plays the demo world, tsunami, in a folder of
the user's own, where a world and a palette of one's own can be put instead.
The rvx tools build worlds from their source text, check, dump and map them,
render frames to PNG files, and play scripted or recorded sessions, among
them a timed tour of the demo world.
]=])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TORVEL_HOME_PAGE})
# Depends from dpkg-shlibdeps: the libraries the programs are linked with.
# They read no other file of another package when they run (the console font
# is built into the viewer).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Debian keeps the programs of a package of the games section in /usr/games,
# so the package has them there (torvel-demo finds the viewer beside it and
# the data in ../share/torvel all the same), while `cmake --install` keeps
# them in bin; the package's licence is its copyright file (games.cmake).
set(CPACK_TORVEL_GAMES torvel torvel-demo rvx)
set(CPACK_TORVEL_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_TORVEL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TORVEL_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/games.cmake)

include(CPack)
