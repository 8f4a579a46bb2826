# Helpers shared by the subsystem folders.
#
# pendulum_module(NAME SOURCES ... [DEPS ...]) defines the static library pendulum_NAME.
# Every module's headers are included as "subsystem/header.h" from src/.
function(pendulum_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  add_library(pendulum_${name} STATIC ${M_SOURCES})
  target_include_directories(pendulum_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(pendulum_${name} PUBLIC ${M_DEPS})
  # The game's own subsystems open no files themselves: everything goes through the game folder.
  if(NOT name MATCHES "^(platform|media|draw|frontend)" AND NOT name MATCHES "^platform_")
    target_compile_options(pendulum_${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/src/util/forbidden.h)
  endif()
endfunction()

# pendulum_test(NAME SOURCES ... [DEPS ...]) defines a GoogleTest executable registered with CTest.
function(pendulum_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Adds every immediate subfolder of the current folder that holds a CMakeLists.txt, so that
# subsystems landing in parallel only add their own folder.
macro(pendulum_add_subfolders)
  file(GLOB _pendulum_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _pendulum_children)
  foreach(_child ${_pendulum_children})
    get_filename_component(_dir ${_child} DIRECTORY)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${_dir})
    # PENDULUM_EXCLUDE (a regular expression on folder paths such as "tests/media") leaves folders
    # out of a build, for working on one subsystem while another is half done.
    if(PENDULUM_EXCLUDE AND _rel MATCHES "${PENDULUM_EXCLUDE}")
      continue()
    endif()
    add_subdirectory(${_dir})
  endforeach()
endmacro()
