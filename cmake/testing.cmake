# The helpers that add a test, for every CMakeLists of the tree. Test
# targets are named like every target of the project, dotloom_<what>.
find_package(GTest REQUIRED)
include(GoogleTest)
find_package(${DOTLOOM_QT} REQUIRED COMPONENTS Test)

# The primitives drawn by their definitions, in place of the exercise
# file's bodies (tests/definition_bodies.cpp): every test links them but
# the starter's and the exercises' own, which say EXERCISE and draw with
# common/rasterizer2d.cpp.
add_library(dotloom_definition_bodies OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/../tests/definition_bodies.cpp)
target_link_libraries(dotloom_definition_bodies PRIVATE dotloom::core
  dotloom_options)

# dotloom_program_by_definitions(NAME PROGRAM): the program PROGRAM built
# again from its sources as NAME, its primitives drawn by their
# definitions, for the tests that run it.
function(dotloom_program_by_definitions name program)
  get_target_property(sources ${program} SOURCES)
  get_target_property(folder ${program} SOURCE_DIR)
  list(TRANSFORM sources PREPEND ${folder}/ REGEX "^[^/]")
  get_target_property(libraries ${program} LINK_LIBRARIES)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE dotloom_definition_bodies
    ${libraries})
endfunction()

function(dotloom_check_test_name name)
  if(NOT name MATCHES "^dotloom_")
    message(FATAL_ERROR "test target ${name}: name it dotloom_${name}")
  endif()
endfunction()

# Links the definitions' bodies into the test `name` unless it is about
# the exercise.
function(dotloom_draw_by_definitions name exercise)
  if(NOT exercise)
    target_link_libraries(${name} PRIVATE dotloom_definition_bodies)
  endif()
endfunction()

# dotloom_test(NAME source... [EXERCISE] [LABELS label...] [TEST_FILTER
# filter]): one GoogleTest executable linked to dotloom::window, its cases
# (those the gtest filter selects) registered with ctest one by one. Its
# primitives draw by their definitions; with EXERCISE, by the exercise
# file.
function(dotloom_test name)
  dotloom_check_test_name(${name})
  cmake_parse_arguments(arg "EXERCISE" "TEST_FILTER" "LABELS" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE dotloom::window GTest::gtest
    GTest::gtest_main dotloom_options)
  dotloom_draw_by_definitions(${name} "${arg_EXERCISE}")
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
# primitives' bodies, neither the definitions' nor the learner's.
function(dotloom_bodies_test name)
  dotloom_check_test_name(${name})
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE dotloom::base GTest::gtest
    GTest::gtest_main dotloom_options)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# dotloom_qtest(NAME source... [EXERCISE] [LIBRARIES lib...] [ARGS
# arg...]): a QtTest executable that drives a real window; ctest runs it
# under a display, with ARGS (the test functions to run, say). Its
# primitives draw as dotloom_test's do.
function(dotloom_qtest name)
  dotloom_check_test_name(${name})
  cmake_parse_arguments(arg "EXERCISE" "" "LIBRARIES;ARGS" ${ARGN})
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE dotloom::window ${DOTLOOM_QT}::Test
    ${arg_LIBRARIES} dotloom_options)
  dotloom_draw_by_definitions(${name} "${arg_EXERCISE}")
  add_test(NAME ${name} COMMAND ${name} ${arg_ARGS})
endfunction()
