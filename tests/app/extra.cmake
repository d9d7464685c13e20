# The closing screen's contact lines, as the build sets them.
target_compile_definitions(test_app PRIVATE
  TORVEL_HOME_PAGE="${TORVEL_HOME_PAGE}"
  TORVEL_MIRROR_PAGE="${TORVEL_MIRROR_PAGE}"
  TORVEL_CONTACT_MAIL="${TORVEL_CONTACT_MAIL}")
