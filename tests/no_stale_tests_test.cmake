# cmake -P script: configures the project in SOURCE_DIR with its tests in
# WORK_DIR, then again without them, and checks that ctest in that folder
# then lists no test at all: none of the first configure's may still run.
#   -DSOURCE_DIR -DWORK_DIR -DGENERATOR -DCXX -DQT_MAJOR
file(REMOVE_RECURSE ${WORK_DIR})

function(configure tests)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DDOTLOOM_QT_MAJOR=${QT_MAJOR}
    -DDOTLOOM_BUILD_TESTS=${tests}
    OUTPUT_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configure with DOTLOOM_BUILD_TESTS=${tests} failed")
  endif()
endfunction()

function(count_tests out)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} -N
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT listing MATCHES "Total Tests: ([0-9]+)")
    message(FATAL_ERROR "ctest -N printed no count: ${listing}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

configure(ON)
count_tests(with)
if(with EQUAL 0)
  message(FATAL_ERROR "no tests listed in a configure with tests")
endif()
configure(OFF)
count_tests(without)
if(NOT without EQUAL 0)
  message(FATAL_ERROR "${without} tests still listed after a configure without tests")
endif()
message(STATUS "${with} tests listed with tests, none without")
