# The helpers that add a test, for every CMakeLists of the tree. Test
# targets are named like every target of the project, dotloom_<what>.
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(${DOTLOOM_QT} REQUIRED COMPONENTS Test)

function(dotloom_check_test_name name)
  if(NOT name MATCHES "^dotloom_")
    message(FATAL_ERROR "test target ${name}: name it dotloom_${name}")
  endif()
endfunction()

# dotloom_test(NAME source... [LABELS label...] [TEST_FILTER filter]): one
# GoogleTest executable linked to dotloom::window, its cases (those the
# gtest filter selects) registered with ctest one by one.
function(dotloom_test name)
  dotloom_check_test_name(${name})
  cmake_parse_arguments(arg "" "TEST_FILTER" "LABELS" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE dotloom::window GTest::gtest
    GTest::gtest_main dotloom_options)
  set(options DISCOVERY_TIMEOUT 60)
  if(arg_TEST_FILTER)
    list(APPEND options TEST_FILTER ${arg_TEST_FILTER})
  endif()
  if(arg_LABELS)
    list(APPEND options PROPERTIES LABELS "${arg_LABELS}")
  endif()
  gtest_discover_tests(${name} ${options})
endfunction()

# dotloom_bodies_test(NAME source...): a GoogleTest executable linked to
# dotloom::base, the core without the exercise file: its sources give the
# primitives' bodies, so that what it draws never depends on the
# learner's.
function(dotloom_bodies_test name)
  dotloom_check_test_name(${name})
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE dotloom::base GTest::gtest
    GTest::gtest_main dotloom_options)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# dotloom_qtest(NAME source... [LIBRARIES lib...]): a QtTest executable that
# drives a real window; ctest runs it under a display.
function(dotloom_qtest name)
  dotloom_check_test_name(${name})
  cmake_parse_arguments(arg "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE dotloom::window ${DOTLOOM_QT}::Test
    ${arg_LIBRARIES} dotloom_options)
  add_test(NAME ${name} COMMAND ${name})
endfunction()
