# dotloom-check (CHECK, a build of it whose primitives draw by their
# definitions) on a dozen cases of 2000 x 2000 pixels under an
# address-space limit of 1 GiB (ulimit -v): the checker keeps only a
# summary of each judged case, so it ends with its summary line, not out
# of memory.
file(MAKE_DIRECTORY ${WORK_DIR})
set(cases "")
foreach(i RANGE 1 12)
  string(APPEND cases "triangle 0 0 2000 0 0 2000\n")
endforeach()
file(WRITE ${WORK_DIR}/large.txt "${cases}")
execute_process(
  COMMAND sh -c "ulimit -v 1048576 && exec \"$0\" --cases large.txt" ${CHECK}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result MATCHES "^[01]$" OR NOT out MATCHES "\n([0-9]+) passed, ([0-9]+) failed\n$")
  message(FATAL_ERROR "exit ${result}\n${out}${err}")
endif()
math(EXPR total "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
if(NOT total EQUAL 12)
  message(FATAL_ERROR "${total} cases reported, not 12:\n${out}")
endif()
