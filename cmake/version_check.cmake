# The version macros of the C header must name the project's version: programs compare
# TALLOW11_VERSION_* with tallow_version(), and the package files carry PROJECT_VERSION.
file(STRINGS ${PROJECT_SOURCE_DIR}/include/tallow11/tallow11.h tallow_version_lines
     REGEX "^#define TALLOW11_VERSION_(MAJOR|MINOR|PATCH|STRING) ")
foreach(part MAJOR MINOR PATCH STRING)
  set(header_${part} "")
  foreach(line IN LISTS tallow_version_lines)
    if(line MATCHES "^#define TALLOW11_VERSION_${part} +\"?([0-9.]+)\"?")
      set(header_${part} ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
if(NOT header_MAJOR STREQUAL PROJECT_VERSION_MAJOR OR NOT header_MINOR STREQUAL PROJECT_VERSION_MINOR
   OR NOT header_PATCH STREQUAL PROJECT_VERSION_PATCH OR NOT header_STRING STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "include/tallow11/tallow11.h says version ${header_MAJOR}.${header_MINOR}."
                      "${header_PATCH} (\"${header_STRING}\") but the project is ${PROJECT_VERSION}: "
                      "change both together")
endif()
