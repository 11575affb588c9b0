# cmake -P script: installs the dotloom build in BUILD_DIR into a scratch
# prefix under WORK_DIR, then configures, builds and runs the project in
# SOURCE_DIR against that prefix only, and checks that its program of the
# core library alone needs neither Qt Widgets nor OpenGL.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DCONFIG -DGENERATOR -DCXX -DSANITIZE
set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)

if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  --component development ${config_args})

# A sanitized archive needs the sanitizer runtimes at the final link.
set(link_flags "")
if(SANITIZE)
  set(link_flags "-fsanitize=${SANITIZE}")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=${CONFIG}
  -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_EXE_LINKER_FLAGS=${link_flags}
  -DCMAKE_PREFIX_PATH=${prefix})

# Another dotloom on the system must not stand in for the fresh install.
file(STRINGS ${build}/CMakeCache.txt found REGEX "^dotloom_DIR:")
string(FIND "${found}" "${prefix}/" at)
if(NOT at GREATER -1)
  message(FATAL_ERROR "found dotloom outside the test prefix: ${found}")
endif()

run(${CMAKE_COMMAND} --build ${build} ${config_args})
foreach(program consumer consumer_core)
  find_program(${program} ${program} PATHS ${build} ${build}/${CONFIG}
    NO_DEFAULT_PATH)
endforeach()
run(${consumer})
run(${consumer_core} ${WORK_DIR}/core.png)

# The libraries the core program loads by itself: Qt Core and Gui, none of
# the window's.
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${consumer_core}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf -d ${consumer_core} failed")
endif()
string(REGEX MATCHALL "NEEDED[^[]*\\[[^]]*\\]" needed "${dynamic}")
message(STATUS "consumer_core: ${needed}")
if(needed MATCHES "libQt[0-9]Widgets|libQt[0-9]OpenGL|libGL|libOpenGL")
  message(FATAL_ERROR "consumer_core links the window's libraries: ${needed}")
endif()
