# Fails, naming each file and line, when a source of the programs,
# libraries or tests outside platform/ and tests/platform/ includes a
# system header: a <...> header whose name ends in .h (<unistd.h>,
# <sys/stat.h>, <windows.h>, ...) or <csignal>; GoogleTest's are none. The
# tests of tests/posix_only.cmake, which attack one system's side, may.
#   cmake -DROOT=SOURCE_DIR -P check_system_headers.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/common/*.cpp ${ROOT}/common/*.h
  ${ROOT}/dotloom/*.cpp ${ROOT}/dotloom/*.h
  ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h
  ${ROOT}/external/*.h)
file(GLOB tests RELATIVE ${ROOT} ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h)
list(APPEND sources ${tests})
include(${ROOT}/tests/posix_only.cmake)
list(REMOVE_ITEM sources ${DOTLOOM_POSIX_ONLY_TESTS} ${DOTLOOM_X_ONLY_TESTS})
set(found "")
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${lines})
    if(line MATCHES "<([^>]+\\.h|csignal)>" AND NOT line MATCHES "<gtest/")
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "system headers outside platform/ (put the calls "
    "in the platform layer, tests/platform/test_system.h for a test's; a "
    "test that attacks one system's side goes in tests/posix_only.cmake):"
    "${found}")
endif()
