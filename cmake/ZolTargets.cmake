# Functions that declare the project's deliverables and tests, so that a new
# plug-in or module is a folder and a few lines.

# add_image_plugin(NAME SOURCES ... LIBS ...): an image plug-in loaded with dlopen.
function(add_image_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  _zol_add_plugin(${name} SOURCES ${ARG_SOURCES} LIBS ZolFB ZolUtil lattix ${ARG_LIBS})
endfunction()

# add_movie_plugin(NAME SOURCES ... LIBS ...): a movie plug-in loaded with dlopen.
function(add_movie_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  _zol_add_plugin(${name} SOURCES ${ARG_SOURCES} LIBS ZolMovie ZolFB ZolAudio ZolUtil lattix ${ARG_LIBS})
endfunction()

function(_zol_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE libZolExc ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZOL_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY ZOL_PLUGINS ${name})
endfunction()

# zol_add_test(NAME SOURCES ... LIBS ... [PLUGINS ...]): a GoogleTest program whose
# cases each become one CTest test. PLUGINS are built first; tests find them in
# the build's plug-in folder (ZolTestSupport's ZOL_PLUGIN_DIR), as the host would.
function(zol_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PLUGINS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  target_link_libraries(${name} PRIVATE ZolTestSupport GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(ARG_PLUGINS)
    add_dependencies(${name} ${ARG_PLUGINS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()
