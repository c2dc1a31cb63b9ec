# What `cmake --install` puts into a prefix: both libraries, the public headers, the CMake
# package (targets tallow11::tallow11 and tallow11::tallow11_static), the pkg-config file,
# and the tool with its man page when they are built.
include(CMakePackageConfigHelpers)

set(TALLOW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tallow11)

install(TARGETS tallow11 tallow11_static EXPORT tallow11Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/tallow11 DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

install(EXPORT tallow11Targets NAMESPACE tallow11:: DESTINATION ${TALLOW_CMAKE_DIR})
configure_package_config_file(cmake/tallow11Config.cmake.in
  ${PROJECT_BINARY_DIR}/tallow11Config.cmake INSTALL_DESTINATION ${TALLOW_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tallow11ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tallow11Config.cmake ${PROJECT_BINARY_DIR}/tallow11ConfigVersion.cmake
  cmake/FindUtf8proc.cmake DESTINATION ${TALLOW_CMAKE_DIR})

# The pkg-config file names the prefix that `cmake --install --prefix` installs into: it is
# written at install time. Programs linked with the static library also need what
# Libs.private names: utf8proc, the C++ runtime and threads.
set(TALLOW_PC_LIBS_PRIVATE "-lutf8proc")
foreach(lib IN LISTS TALLOW_CXX_RUNTIME_LIBRARIES)
  string(APPEND TALLOW_PC_LIBS_PRIVATE " -l${lib}")
endforeach()
string(APPEND TALLOW_PC_LIBS_PRIVATE " -pthread")
string(STRIP "${TALLOW_PC_LIBS_PRIVATE}" TALLOW_PC_LIBS_PRIVATE)
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(TALLOW_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(TALLOW_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(TALLOW_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")  # filled in at install time
configure_file(cmake/tallow11.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/tallow11.pc.in @ONLY)
install(CODE "configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/tallow11.pc.in\"
                             \"${PROJECT_BINARY_DIR}/pkgconfig/tallow11.pc\" @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/tallow11.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(TARGET tallow)
  install(TARGETS tallow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET tallow_completion)  # where bash-completion finds it by the command's name
    install(FILES ${PROJECT_BINARY_DIR}/cli/tallow.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tallow)
  endif()
endif()
