# Functions that declare the project's deliverables and tests, so that a new
# plug-in or module is a folder and a few lines.

# add_plugin_core(PLUGIN SOURCES ... LIBS ...): the static library PLUGIN_core
# that holds a plug-in's code apart from its entry file, so that its tests (and
# another plug-in that reads the same files) link it. Built with hidden symbols,
# as the plug-in is; its folder is on its users' include path.
function(add_plugin_core plugin)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${plugin}_core STATIC ${ARG_SOURCES})
  target_include_directories(${plugin}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${plugin}_core PUBLIC libZolExc ZolPlugin ${ARG_LIBS})
  set_target_properties(${plugin}_core PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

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

# add_output_plugin(NAME SOURCES ... LIBS ...): a video-output plug-in loaded with
# dlopen (entry points output_module_create and output_module_destroy). The
# video-output framework is linked into each, so each keeps its own event clock.
function(add_output_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  _zol_add_plugin(${name} SOURCES ${ARG_SOURCES} LIBS ZolVideo ZolFB ZolAudio ZolUtil lattix ${ARG_LIBS})
endfunction()

function(_zol_add_plugin name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE libZolExc ZolPlugin ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ZOL_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# zol_add_test(NAME [THREADED] SOURCES ... LIBS ... [PLUGINS ...]): a GoogleTest
# program whose cases each become one CTest test. PLUGINS are built first; tests
# find them in the build's plug-in folder (ZolTestSupport's ZOL_PLUGIN_DIR), as
# the host would. THREADED programs also run under ThreadSanitizer (make tsan),
# labelled "threads".
function(zol_add_test name)
  cmake_parse_arguments(ARG "THREADED" "" "SOURCES;LIBS;PLUGINS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  target_link_libraries(${name} PRIVATE ZolTestSupport GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(ARG_PLUGINS)
    add_dependencies(${name} ${ARG_PLUGINS})
  endif()
  set(labels "")
  if(ARG_THREADED)
    add_dependencies(threaded-tests ${name})
    set(labels threads)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 LABELS "${labels}")
endfunction()

# add_qz_module(NAME SOURCES ... LIBS ... [OUTPUT_DIRECTORY dir]): a native
# language module, NAME.so, that the module loader opens by name and enters
# through its exported QzInitialize. It links the one shared runtime.
function(add_qz_module name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE QzRuntime ${ARG_LIBS})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qzmodules)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
