# The verdict of dotloom-check (CHECK) on the shipped starter primitives:
# it passes exactly the first-octant line cases and the circle of radius 0
# (a single pixel, which the one-octant circle draws right too), fails the
# rest, and exits 1.
execute_process(COMMAND ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 1)
  message(FATAL_ERROR "exit ${result}, expected 1\n${out}${err}")
endif()
string(REGEX MATCHALL "PASS [^:]+" passed "${out}")
set(expected
  "PASS line octant 1" "PASS line axis right" "PASS line diagonal up right"
  "PASS line ties, shallow" "PASS line zero length" "PASS line long shallow"
  "PASS circle r = 0")
if(NOT passed STREQUAL expected)
  message(FATAL_ERROR "passed:\n  ${passed}\nexpected:\n  ${expected}")
endif()
if(NOT out MATCHES "\n7 passed, [0-9]+ failed\n$")
  message(FATAL_ERROR "summary:\n${out}")
endif()
