# The closing screen's contact lines, as the build sets them.
target_compile_definitions(test_app PRIVATE
  TORVEL_HOME_PAGE="${TORVEL_HOME_PAGE}"
  TORVEL_MIRROR_PAGE="${TORVEL_MIRROR_PAGE}"
  TORVEL_CONTACT_MAIL="${TORVEL_CONTACT_MAIL}")
# The end-to-end tests run the programs themselves; the help they expect
# depends on whether the window is built.
add_dependencies(test_app torvel rvx)
if(TARGET torvel_sdl)
  target_compile_definitions(test_app PRIVATE TORVEL_HAVE_SDL=1)
endif()
