# The window's end-to-end tests on a virtual X display (skipped when xvfb-run
# or xdotool is missing), and the no-display check.

# The headless side of the window's and the page's end-to-end tests.
if(TARGET torvel_view)
  add_executable(sdl_reference ${CMAKE_CURRENT_LIST_DIR}/tools/reference.cpp)
  target_link_libraries(sdl_reference PRIVATE torvel_app torvel_headless torvel_view)
endif()
if(TARGET torvel_sdl)
  find_package(X11)
endif()
if(TARGET torvel_sdl AND NOT X11_FOUND)
  message(STATUS "The window's end-to-end tests need the X11 headers (libx11-dev): not built")
endif()
if(TARGET torvel_sdl AND X11_FOUND)
  add_executable(sdl_xwindow ${CMAKE_CURRENT_LIST_DIR}/tools/xwindow.cpp)
  target_link_libraries(sdl_xwindow PRIVATE torvel_warnings X11::X11)

  set(window_test ${CMAKE_SOURCE_DIR}/scripts/sdl-window-test.sh)
  set(window_args $<TARGET_FILE:torvel> $<TARGET_FILE:rvx> $<TARGET_FILE:sdl_xwindow>
      $<TARGET_FILE:sdl_reference> ${CMAKE_SOURCE_DIR})
  set(window_tests sdl_window_play sdl_window_record)
  add_test(NAME sdl_window_play COMMAND bash ${window_test} play ${window_args})
  add_test(NAME sdl_window_record COMMAND bash ${window_test} record ${window_args})
  foreach(state prompt start loader play final)
    add_test(NAME sdl_window_close_${state} COMMAND bash ${window_test} close:${state} ${window_args})
    list(APPEND window_tests sdl_window_close_${state})
  endforeach()
  # A session killed in play leaves a recording that replays up to the cut;
  # a recording is never written over the world, a link to it or a file that
  # is not a recording; an argument is named and ignored.
  add_test(NAME sdl_window_record_killed COMMAND bash ${window_test} kill ${window_args})
  list(APPEND window_tests sdl_window_record_killed)
  foreach(what world link other)
    add_test(NAME sdl_window_record_refuses_${what}
             COMMAND bash ${window_test} refuse:${what} ${window_args})
    list(APPEND window_tests sdl_window_record_refuses_${what})
  endforeach()
  add_test(NAME sdl_window_argument COMMAND bash ${window_test} argument ${window_args})
  list(APPEND window_tests sdl_window_argument)
  # One virtual display at a time: parallel display numbers can collide.
  set_tests_properties(${window_tests} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK torvel_xvfb)
  if(TORVEL_SANITIZE)
    set_tests_properties(${window_tests} PROPERTIES ENVIRONMENT TORVEL_WINDOW_TEST_SETTLE=0.5)
  endif()

  # The window under strain (see scripts/sdl-window-strain.sh), with a window
  # manager on the virtual display: closing the window in the middle of a
  # flood of input; and, in the sanitizer build, where every report and leak
  # counts, rounds of floods, resizes, full screen, focus and mouse changes.
  set(strain_script ${CMAKE_SOURCE_DIR}/scripts/sdl-window-strain.sh)
  set(strain_args $<TARGET_FILE:torvel> $<TARGET_FILE:rvx> $<TARGET_FILE:sdl_xwindow>
      ${CMAKE_SOURCE_DIR})
  add_test(NAME sdl_window_close_in_flood COMMAND bash ${strain_script} close ${strain_args})
  set(strain_tests sdl_window_close_in_flood)
  if(TORVEL_SANITIZE)
    add_test(NAME sdl_window_strain COMMAND bash ${strain_script} strain ${strain_args})
    list(APPEND strain_tests sdl_window_strain)
  endif()
  set_tests_properties(${strain_tests} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 400 RESOURCE_LOCK torvel_xvfb)

  add_test(NAME sdl_no_display COMMAND bash ${window_test} no-display $<TARGET_FILE:torvel>)

  # rvx view, the live preview: the window's picture follows the saved
  # source (tests/sdl/view_test.sh); and without a display, one line.
  set(view_test ${CMAKE_CURRENT_LIST_DIR}/view_test.sh)
  foreach(what live world-file)
    add_test(NAME sdl_view_${what} COMMAND bash ${view_test} ${what} $<TARGET_FILE:rvx>
             $<TARGET_FILE:sdl_xwindow> $<TARGET_FILE:sdl_reference> ${CMAKE_SOURCE_DIR})
    set_tests_properties(sdl_view_${what} PROPERTIES
      SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK torvel_xvfb)
    if(TORVEL_SANITIZE)
      set_tests_properties(sdl_view_${what} PROPERTIES ENVIRONMENT TORVEL_WINDOW_TEST_SETTLE=0.5)
    endif()
  endforeach()
  add_test(NAME sdl_view_no_display COMMAND bash ${view_test} no-display $<TARGET_FILE:rvx>
           ${CMAKE_SOURCE_DIR})
endif()
