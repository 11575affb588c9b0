# The verdict of dotloom-check (CHECK) on the shipped starter primitives:
# it passes exactly the first-octant line cases and the circle of radius 0
# (a single pixel, which the one-octant circle draws right too), fails the
# rest with the rule each breaks, and exits 1.
execute_process(COMMAND ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 1)
  message(FATAL_ERROR "exit ${result}, expected 1\n${out}${err}")
endif()
string(REGEX MATCHALL "PASS [^:]+" passed "${out}")
set(expected
  "PASS line octant 1" "PASS line axis right" "PASS line diagonal up right"
  "PASS line ties, shallow" "PASS line zero length" "PASS line long shallow"
  "PASS line 2000 pixels, octant 1" "PASS circle r = 0")
if(NOT passed STREQUAL expected)
  message(FATAL_ERROR "passed:\n  ${passed}\nexpected:\n  ${expected}")
endif()
if(NOT out MATCHES "\n8 passed, [0-9]+ failed\n$")
  message(FATAL_ERROR "summary:\n${out}")
endif()
foreach(failure
    "FAIL line octant 2: line(10, 10, 13, 19)\n  end point (13, 19) not written\n"
    "FAIL triangle counter-clockwise: triangle(10, 10, 30, 14, 16, 28)\n  pixel (11, 10) lies outside the triangle\n  0 missing, 237 extra, 0 written twice"
    "FAIL circle r = 2: circle(10, 10, 2)\n  octant north to north-west (0 <= -dx <= dy) missing (6 of the 8 octants missing)\n  9 missing, 0 extra")
  string(FIND "${out}" "${failure}" at)
  if(at LESS 0)
    message(FATAL_ERROR "no \"${failure}\" in:\n${out}")
  endif()
endforeach()
