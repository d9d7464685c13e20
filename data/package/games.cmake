# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the installed tree before the
# package is made of it, for what Debian asks of a package of a game:
# - the programs in /usr/games rather than /usr/bin;
# - no sections of the compiler's notes left in them (strip as Debian's
#   packaging tools do);
# - the licence in the copyright file alone.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${usr}/games)
foreach(program ${CPACK_TORVEL_GAMES})
  set(from ${usr}/${CPACK_TORVEL_BINDIR}/${program})
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "The package lacks ${CPACK_TORVEL_BINDIR}/${program}")
  endif()
  file(RENAME ${from} ${usr}/games/${program})
  if(CPACK_TORVEL_STRIP)
    execute_process(
      COMMAND ${CPACK_TORVEL_STRIP} --remove-section=.comment --remove-section=.note
              ${usr}/games/${program}
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Cannot strip ${program}")
    endif()
  endif()
endforeach()
file(GLOB left ${usr}/${CPACK_TORVEL_BINDIR}/*)
if(NOT left)
  file(REMOVE_RECURSE ${usr}/${CPACK_TORVEL_BINDIR})
endif()
file(REMOVE ${usr}/${CPACK_TORVEL_DOCDIR}/LICENSE)
