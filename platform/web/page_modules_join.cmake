# cmake -DPAGE=torvel.html -DPLAIN=plain/torvel.html -P page_modules_join.cmake
# Puts the program of PLAIN (the script in its template "torvel-module") into
# the template "torvel-module-plain" of PAGE, in place; what that template
# held before is replaced, so the step can run again.
set(module_open "<template id=\"torvel-module\">")
set(plain_open "<template id=\"torvel-module-plain\">")
set(close "</template>")

# The text between `open` and the next `close` in `text`.
function(template_span text open out_start out_end)
  string(FIND "${text}" "${open}" start)
  if(start LESS 0)
    message(FATAL_ERROR "page_modules_join: no ${open} in the page")
  endif()
  string(LENGTH "${open}" open_length)
  math(EXPR start "${start} + ${open_length}")
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "${close}" length)
  if(length LESS 0)
    message(FATAL_ERROR "page_modules_join: ${open} is not closed")
  endif()
  set(${out_start} ${start} PARENT_SCOPE)
  math(EXPR end "${start} + ${length}")
  set(${out_end} ${end} PARENT_SCOPE)
endfunction()

file(READ "${PLAIN}" plain_page)
template_span("${plain_page}" "${module_open}" from to)
math(EXPR length "${to} - ${from}")
string(SUBSTRING "${plain_page}" ${from} ${length} plain_module)
if(NOT plain_module MATCHES "<script>")
  message(FATAL_ERROR "page_modules_join: ${PLAIN} holds no module")
endif()

file(READ "${PAGE}" page)
template_span("${page}" "${plain_open}" from to)
string(SUBSTRING "${page}" 0 ${from} before)
string(SUBSTRING "${page}" ${to} -1 after)
file(WRITE "${PAGE}.joining" "${before}${plain_module}${after}")
file(RENAME "${PAGE}.joining" "${PAGE}")
