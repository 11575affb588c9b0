# Every source of the programs, libraries and tests that the Windows build
# without Qt does not compile for real is compiled for Windows all the
# same, as a check of its syntax against the Qt headers of this machine
# (they take their Windows branch from the compiler's _WIN32): a POSIX call
# anywhere fails the build. And no source outside platform/ includes a
# system header.
find_path(DOTLOOM_QT_HEADERS QtCore/qglobal.h
  PATHS /usr/include/x86_64-linux-gnu/qt5 /usr/include/qt5
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "Qt 5's include folder, for the syntax check of the Qt sources")
if(NOT DOTLOOM_QT_HEADERS)
  message(FATAL_ERROR "Qt 5's headers are not found (Debian: qtbase5-dev); "
    "set DOTLOOM_QT_HEADERS to their folder")
endif()

file(GLOB dotloom_checked_sources CONFIGURE_DEPENDS
  RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/common/*.cpp ${PROJECT_SOURCE_DIR}/common/*/*.cpp
  ${PROJECT_SOURCE_DIR}/dotloom/*.cpp
  ${PROJECT_SOURCE_DIR}/tools/*/*.cpp)
list(FILTER dotloom_checked_sources EXCLUDE REGEX "_test\\.cpp$")
# Compiled for real by this build.
list(REMOVE_ITEM dotloom_checked_sources common/util.cpp
  tools/command_line/command_line.cpp)
# The tests that a Windows build with Qt builds: all but those of one
# system's side.
file(GLOB dotloom_checked_tests CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tools/*/*_test.cpp)
include(${PROJECT_SOURCE_DIR}/tests/posix_only.cmake)
list(REMOVE_ITEM dotloom_checked_tests ${DOTLOOM_POSIX_ONLY_TESTS}
  ${DOTLOOM_X_ONLY_TESTS} tests/path_test.cpp tests/util_test.cpp
  tools/command_line/command_line_test.cpp)
list(APPEND dotloom_checked_sources ${dotloom_checked_tests})
# Their "NAME.moc", which moc makes in a real build, stands empty here:
# the syntax needs none of it.
set(dotloom_moc_stubs ${PROJECT_BINARY_DIR}/windows_syntax/moc)
foreach(source ${dotloom_checked_tests})
  get_filename_component(stem ${source} NAME_WE)
  if(NOT EXISTS ${dotloom_moc_stubs}/${stem}.moc)
    file(WRITE ${dotloom_moc_stubs}/${stem}.moc "")
  endif()
endforeach()

set(dotloom_qt_flags -DQT_CORE_LIB -DQT_GUI_LIB -DQT_WIDGETS_LIB
  -DQT_TESTLIB_LIB)
foreach(module "" QtCore QtGui QtWidgets QtOpenGL QtTest)
  list(APPEND dotloom_qt_flags -isystem ${DOTLOOM_QT_HEADERS}/${module})
endforeach()
set(dotloom_stamps)
foreach(source ${dotloom_checked_sources})
  set(stamp ${PROJECT_BINARY_DIR}/windows_syntax/${source}.checked)
  get_filename_component(stamp_dir ${stamp} DIRECTORY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stamp_dir}
    # Errors only: the warnings are the Linux builds' business.
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -w
      -I${PROJECT_SOURCE_DIR} ${dotloom_qt_flags}
      -isystem ${DOTLOOM_GOOGLETEST_SOURCE_DIR}/googletest/include
      -I${dotloom_moc_stubs}
      -MD -MF ${stamp}.d -MT ${stamp} ${PROJECT_SOURCE_DIR}/${source}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    DEPFILE ${stamp}.d
    COMMENT "Checking ${source} for Windows"
    VERBATIM)
  list(APPEND dotloom_stamps ${stamp})
endforeach()

set(headers_stamp ${PROJECT_BINARY_DIR}/windows_syntax/system_headers.checked)
file(GLOB_RECURSE dotloom_own_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/common/*.cpp ${PROJECT_SOURCE_DIR}/common/*.h
  ${PROJECT_SOURCE_DIR}/dotloom/*.cpp ${PROJECT_SOURCE_DIR}/dotloom/*.h
  ${PROJECT_SOURCE_DIR}/tools/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.h
  ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
  ${PROJECT_SOURCE_DIR}/external/*.h)
add_custom_command(OUTPUT ${headers_stamp}
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/check_system_headers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${headers_stamp}
  DEPENDS ${dotloom_own_sources}
    ${PROJECT_SOURCE_DIR}/cmake/check_system_headers.cmake
    ${PROJECT_SOURCE_DIR}/tests/posix_only.cmake
  COMMENT "Checking that only platform/ includes system headers"
  VERBATIM)

add_custom_target(dotloom_windows_syntax ALL
  DEPENDS ${dotloom_stamps} ${headers_stamp})
