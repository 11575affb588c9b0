# The build of the parts that need no Qt (DOTLOOM_WITHOUT_QT): the platform
# layer, the path type, the random numbers and the tools' command line,
# with their tests. The
# windows preset builds it with MinGW-w64 and runs the tests under Wine;
# every other source is compiled for Windows as a check of its syntax
# against Qt's headers (cmake/windows_syntax.cmake).

# The tests run under Wine, with a Wine prefix of this build's own.
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(DOTLOOM_WINE wine64 PATHS /usr/lib/wine)
  if(DOTLOOM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh
      ${DOTLOOM_WINE} ${PROJECT_BINARY_DIR}/wine-prefix)
  endif()
endif()

add_subdirectory(platform)

# The random numbers and the project root of common/util; the path type is
# a header.
add_library(dotloom_util STATIC common/util.h common/util.cpp
  external/filesystem/fwd.h external/filesystem/path.h)
target_include_directories(dotloom_util PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_features(dotloom_util PUBLIC cxx_std_17)
target_link_libraries(dotloom_util PRIVATE dotloom_options)
# Built on Linux for Windows, the tree is where Wine's drive Z: (the root
# folder) has it.
set(dotloom_root ${PROJECT_SOURCE_DIR})
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(dotloom_root Z:${PROJECT_SOURCE_DIR})
endif()
set_source_files_properties(common/util.cpp PROPERTIES
  COMPILE_DEFINITIONS "DOTLOOM_PROJECT_ROOT=\"${dotloom_root}\"")

if(DOTLOOM_BUILD_TESTS)
  # GoogleTest from its sources (Debian: googletest, in /usr/src), built
  # with the same compiler.
  if(NOT TARGET GTest::gtest)
    set(DOTLOOM_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "The GoogleTest sources, for a build without an installed GoogleTest")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(${DOTLOOM_GOOGLETEST_SOURCE_DIR}
      ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  include(GoogleTest)
  foreach(test path util)
    add_executable(dotloom_${test}_test tests/${test}_test.cpp)
    target_link_libraries(dotloom_${test}_test PRIVATE dotloom_util
      GTest::gtest GTest::gtest_main dotloom_options)
    gtest_discover_tests(dotloom_${test}_test DISCOVERY_TIMEOUT 120
      DISCOVERY_MODE PRE_TEST)
  endforeach()
  target_compile_definitions(dotloom_util_test PRIVATE
    DOTLOOM_TEST_SOURCE_DIR="${dotloom_root}")
  add_subdirectory(tests/platform)
endif()
# The tools' command line, with its tests.
add_subdirectory(tools/command_line)

if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(cmake/windows_syntax.cmake)
endif()
