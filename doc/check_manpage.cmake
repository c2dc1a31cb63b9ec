# Renders a man page with every warning of man and groff turned on; fails on any warning,
# and when the page lacks a section that every page needs.
#   cmake -DMAN=man -DPAGE=tallow.1 -P check_manpage.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE} (${rc}):\n${warnings}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION COMMANDS)
  if(NOT text MATCHES "(^|\n)${section}\n")
    message(FATAL_ERROR "${PAGE} has no ${section} section")
  endif()
endforeach()
message(STATUS "${PAGE}: renders without warnings")
