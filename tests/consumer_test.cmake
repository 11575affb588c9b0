# cmake -P script: installs the dotloom build in BUILD_DIR into a scratch
# prefix under WORK_DIR, then configures, builds and runs the project in
# SOURCE_DIR against that prefix only.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DCONFIG -DGENERATOR -DCXX -DSANITIZE
set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}")
  endif()
endfunction()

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
find_program(consumer consumer PATHS ${build} ${build}/${CONFIG} NO_DEFAULT_PATH)
run(${consumer})
