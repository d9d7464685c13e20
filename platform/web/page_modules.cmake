# The page's two modules (included by the top CMakeLists.txt after app/, in
# the web build). The page, app/torvel.html, carries the program built for
# WebAssembly's 128-bit vectors in its template "torvel-module"; the same
# program built without them (a build of its own in plain-module/, with
# TORVEL_WEB_SIMD off) is put into its template "torvel-module-plain"; the
# page's script starts one of the two (platform/web/shell.html,
# docs/wide-caster.md).
option(TORVEL_WEB_PLAIN_PART "This build makes the page's module without 128-bit vectors" OFF)
mark_as_advanced(TORVEL_WEB_PLAIN_PART)
if(NOT TARGET torvel_page OR NOT TORVEL_WEB_SIMD OR TORVEL_WEB_PLAIN_PART)
  return()
endif()

include(ExternalProject)
set(plain_dir ${CMAKE_BINARY_DIR}/plain-module)
ExternalProject_Add(torvel_page_plain
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${plain_dir}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DTORVEL_WEB_SIMD=OFF
    -DTORVEL_WEB_PLAIN_PART=ON
    -DTORVEL_WEB_DATA=${TORVEL_WEB_DATA}
    -DTORVEL_CONSOLE_FONT_SOURCE=${TORVEL_CONSOLE_FONT_SOURCE}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target torvel_page
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${plain_dir}/app/torvel.html)

# Each build puts the plain module into the page afresh (the page's link
# leaves the template empty).
add_custom_target(torvel_page_modules ALL
  COMMAND ${CMAKE_COMMAND} -DPAGE=$<TARGET_FILE:torvel_page> -DPLAIN=${plain_dir}/app/torvel.html
          -P ${CMAKE_CURRENT_LIST_DIR}/page_modules_join.cmake
  DEPENDS torvel_page torvel_page_plain
  COMMENT "Putting the module without 128-bit vectors into the page"
  VERBATIM)
