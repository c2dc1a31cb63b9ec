# The WebAssembly module and the record inspector page (web/), built with emscripten as a
# project of its own, configured and built from this one into build/web/; and their tests:
# the module against the native tool in node, the page in headless Chromium. Without
# emscripten nothing is built; without node or Chromium their tests are skipped.
find_program(TALLOW_EMCMAKE emcmake)
if(NOT TALLOW_EMCMAKE)
  message(STATUS "web: emscripten (emcmake) not found, the page is not built (scripts/deps.sh web installs it)")
  return()
endif()
find_package(nlohmann_json CONFIG QUIET)
if(NOT nlohmann_json_FOUND)
  message(STATUS "web: nlohmann-json not found, the page is not built")
  return()
endif()
get_target_property(tallow_json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
list(GET tallow_json_include 0 tallow_json_include)
# Debian's emscripten runs its JavaScript tools under node, which must find Debian's node
# modules (acorn among them).
find_path(TALLOW_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules
          NO_DEFAULT_PATH)
set(tallow_web_env ${CMAKE_COMMAND} -E env --unset=CFLAGS --unset=CXXFLAGS --unset=LDFLAGS --unset=CPPFLAGS
    "NODE_PATH=${TALLOW_NODE_MODULES}")
set(TALLOW_WEB_SITE ${PROJECT_BINARY_DIR}/web)

include(ExternalProject)
ExternalProject_Add(tallow11_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/web
  BINARY_DIR ${PROJECT_BINARY_DIR}/web-wasm
  CONFIGURE_COMMAND ${tallow_web_env} ${TALLOW_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DTALLOW_WEB_SITE=${TALLOW_WEB_SITE} -DTALLOW_JSON_INCLUDE=${tallow_json_include}
    -DTALLOW_WERROR=${TALLOW_WERROR}
  BUILD_COMMAND ${tallow_web_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TALLOW_WEB_SITE}/tallow11.js ${TALLOW_WEB_SITE}/tallow11.wasm)

if(NOT TALLOW_TESTS OR NOT TARGET tallow)
  return()
endif()
find_program(TALLOW_NODE node)
# Debian's Python, where python3-selenium lives
find_program(TALLOW_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(tallow_web_test_env TALLOW_WEB_SITE=${TALLOW_WEB_SITE} TALLOW_CLI=$<TARGET_FILE:tallow>
    TALLOW_BINARY_DIR=${PROJECT_BINARY_DIR} TALLOW_SOURCE_DIR=${PROJECT_SOURCE_DIR})
if(TALLOW_NODE)
  # emscripten 3.1.6's module loads its .wasm itself under node, not with node's fetch
  add_test(NAME web_module COMMAND ${TALLOW_NODE} --no-experimental-fetch --test
           ${PROJECT_SOURCE_DIR}/tests/web/module_test.mjs)
  set_tests_properties(web_module PROPERTIES ENVIRONMENT "${tallow_web_test_env}" TIMEOUT 300)
endif()
if(TALLOW_SYSTEM_PYTHON)
  add_test(NAME web_page COMMAND ${TALLOW_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tests/web/page_test.py)
  set_tests_properties(web_page PROPERTIES ENVIRONMENT "${tallow_web_test_env}" SKIP_RETURN_CODE 77 TIMEOUT 300
                       RUN_SERIAL ON)
endif()
