# Runs the dotloom-check program (CHECK, a build of it whose primitives
# draw by their definitions): its usage errors, a malformed case file and
# a file of cases, which pass.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(expect_run status)
  execute_process(COMMAND ${CHECK} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result STREQUAL "${status}")
    message(FATAL_ERROR
      "dotloom-check ${ARGN}: exit ${result}, expected ${status}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

expect_run(0 --help)
expect_run(2 lin)
expect_run(2 --cases missing.txt)
# With the system's reason, in its words ("No such file or directory").
if(NOT err MATCHES
    "^dotloom-check: unable to read missing\\.txt: [^\n]+\n$")
  message(FATAL_ERROR "unreadable file: ${err}")
endif()

file(WRITE ${WORK_DIR}/bad.txt "line 1 1 5 5\nlin 2 3 40 17\n")
expect_run(2 --cases bad.txt)
if(NOT err STREQUAL "bad.txt:2: unknown primitive \"lin\"\n")
  message(FATAL_ERROR "malformed file: ${err}")
endif()

file(WRITE ${WORK_DIR}/mine.txt "# both\nline 2 3 40 17\ncircle 20 20 0\n")
expect_run(0 --cases mine.txt --out pictures)
if(NOT out STREQUAL "PASS mine.txt:2: line(2, 3, 40, 17)\nPASS mine.txt:3: circle(20, 20, 0)\nline      PASS  1 of 1 cases passed\ncircle    PASS  1 of 1 cases passed\n2 passed, 0 failed\n")
  message(FATAL_ERROR "report: ${out}")
endif()
if(NOT EXISTS ${WORK_DIR}/pictures/index.html)
  message(FATAL_ERROR "no pictures/index.html")
endif()

# A report that does not reach its reader is no result: into a full disk.
if(EXISTS /dev/full)
  execute_process(COMMAND ${CHECK} --cases mine.txt WORKING_DIRECTORY ${WORK_DIR}
    OUTPUT_FILE /dev/full RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result STREQUAL "2" OR
      NOT err STREQUAL "dotloom-check: unable to write the report\n")
    message(FATAL_ERROR "report into /dev/full: exit ${result}\n${err}")
  endif()
endif()
