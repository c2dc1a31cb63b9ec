# TALLOW_CXX_RUNTIME_LIBRARIES: the libraries that the C++ compiler links implicitly and the
# C compiler does not (libstdc++ and libm with g++ and clang++ on Debian). A program linked
# as C needs them to use the static library; the package files name them for such programs.
set(TALLOW_CXX_RUNTIME_LIBRARIES ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
if(CMAKE_C_IMPLICIT_LINK_LIBRARIES)
  list(REMOVE_ITEM TALLOW_CXX_RUNTIME_LIBRARIES ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
endif()
list(REMOVE_DUPLICATES TALLOW_CXX_RUNTIME_LIBRARIES)
