# cmake -P script: installs the runtime of the build in BUILD_DIR into a
# prefix in a fresh temporary folder and grades a class of one there, the
# exercise file as it is in SOURCE_DIR, with the kit installed beside the
# grader.
#   -DBUILD_DIR -DSOURCE_DIR
# Not in the build folder: under root the students' user must enter the
# class and the grades, and the build folder may lie where only root can.
execute_process(COMMAND mktemp -d RESULT_VARIABLE made
  OUTPUT_VARIABLE WORK_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "mktemp -d: ${made}")
endif()
set(prefix ${WORK_DIR}/prefix)
include(${SOURCE_DIR}/tests/run_checked.cmake)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  --component runtime)
file(COPY ${SOURCE_DIR}/common/rasterizer2d.cpp DESTINATION ${WORK_DIR}/class/one)
# The students' user, under root, must enter the class folder.
file(CHMOD ${WORK_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
  OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
execute_process(COMMAND ${prefix}/bin/dotloom-grade ${WORK_DIR}/class
  --out ${WORK_DIR}/out RESULT_VARIABLE result OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT out MATCHES "kit: ${prefix}/share/dotloom/grade\n")
  message(FATAL_ERROR "dotloom-grade: exit ${result}\n${out}${err}")
endif()
file(READ ${WORK_DIR}/out/grades.csv grades)
if(NOT grades MATCHES "\none,[0-9]+/[0-9]+,[0-9]+/[0-9]+,[0-9]+/[0-9]+,[0-9]+/[0-9]+,ok\n$")
  message(FATAL_ERROR "grades.csv:\n${grades}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
