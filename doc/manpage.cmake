# Writes the tool's man page from its own help, so that the page says what the tool does:
# the top-level help, then the help of every command and subcommand, found by following
# the "Subcommands:" lists.
#   cmake -DTALLOW=path/to/tallow -DOUTPUT=tallow.1 -P manpage.cmake
cmake_minimum_required(VERSION 3.25)

# The output of `tallow ARGS... --help`; a failing help stops the build.
function(tool_help out)
  execute_process(COMMAND ${TALLOW} ${ARGN} --help
    OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(JOIN " " command tallow ${ARGN} --help)
    message(FATAL_ERROR "'${command}' failed (${rc}): ${err}")
  endif()
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The command names listed under "Subcommands:" in a help text.
function(subcommands out text)
  set(names "")
  if(text MATCHES "(^|\n)Subcommands:\n(.*)")
    set(block "${CMAKE_MATCH_2}")
    string(FIND "${block}" "\n\n" end)
    if(end GREATER -1)
      string(SUBSTRING "${block}" 0 ${end} block)
    endif()
    string(REGEX MATCHALL "(^|\n)  [A-Za-z0-9][A-Za-z0-9_-]*" found "${block}")
    foreach(name IN LISTS found)
      string(STRIP "${name}" name)
      list(APPEND names ${name})
    endforeach()
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Help text as roff that prints it as it is: backslashes and hyphens escaped, a leading
# dot or quote made plain, inside a no-fill block.
function(verbatim out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

# Appends to `page` the help of the command `tallow PATH...` and of everything below it.
function(command_sections)
  tool_help(text ${ARGN})
  string(JOIN " " title tallow ${ARGN})
  verbatim(body "${text}")
  string(APPEND page ".SS \"${title}\"\n${body}")
  subcommands(names "${text}")
  foreach(name IN LISTS names)
    command_sections(${ARGN} ${name})
  endforeach()
  set(page "${page}" PARENT_SCOPE)
endfunction()

tool_help(top)
execute_process(COMMAND ${TALLOW} --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "'tallow --version' failed (${rc})")
endif()
string(REGEX REPLACE "\n.*" "" version_line "${version}")

# NAME: the first line of the help, without the leading "tallow:" and the final stop.
string(REGEX REPLACE "\n.*" "" summary "${top}")
string(REGEX REPLACE "^tallow: *" "" summary "${summary}")
string(REGEX REPLACE "\\.$" "" summary "${summary}")
string(REPLACE "\\" "\\e" summary "${summary}")
string(REPLACE "-" "\\-" summary "${summary}")

verbatim(description "${top}")
set(page "")
subcommands(names "${top}")
foreach(name IN LISTS names)
  command_sections(${name})
endforeach()
string(REPLACE "-" "\\-" version_roff "${version_line}")

file(WRITE ${OUTPUT}
".\\\" Made from the tool's own help by doc/manpage.cmake; edit the help, not this page.
.TH TALLOW 1 \"\" \"${version_roff}\" \"User Commands\"
.SH NAME
tallow \\- ${summary}
.SH SYNOPSIS
.B tallow
.I command
.RI [ subcommand ]
.RI [ options ]
.RI [ arguments ]
.br
.B tallow \\-\\-help
.br
.B tallow
.I command
.B \\-\\-help
.SH DESCRIPTION
${description}.SH COMMANDS
Each command, and each subcommand of a command group, with its own
.BR \\-\\-help .
${page}.SH SEE ALSO
The C interface and its manual: the header
.IR tallow11/tallow11.h ;
the C++ interface:
.IR tallow11/tallow11.hpp .
")
