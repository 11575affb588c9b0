# Fails, naming each file and line, when a source of the programs and
# libraries outside platform/ includes a system header: a <...> header
# whose name ends in .h (<unistd.h>, <sys/stat.h>, <windows.h>, ...) or
# <csignal>. Tests that attack one system's side may; they are left out.
#   cmake -DROOT=SOURCE_DIR -P check_system_headers.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/common/*.cpp ${ROOT}/common/*.h
  ${ROOT}/dotloom/*.cpp ${ROOT}/dotloom/*.h
  ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h
  ${ROOT}/external/*.h)
list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
set(found "")
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${lines})
    if(line MATCHES "<([^>]+\\.h|csignal)>")
      string(APPEND found "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "system headers outside platform/ (put the calls "
    "in the platform layer):${found}")
endif()
