# cmake -P script: configures the project in SOURCE_DIR from scratch in
# WORK_DIR with the given cache settings, builds TARGET (everything when
# empty) and, when RUN is set, runs the program of that name.
#   -DSOURCE_DIR -DWORK_DIR -DGENERATOR -DCXX [-DTARGET] [-DRUN=ON]
#   [-DOPTIONS=-Da=b;-Dc=d]
file(REMOVE_RECURSE ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX} ${OPTIONS})
if(TARGET)
  run(${CMAKE_COMMAND} --build ${WORK_DIR} --target ${TARGET})
else()
  run(${CMAKE_COMMAND} --build ${WORK_DIR})
endif()
if(RUN)
  run(${WORK_DIR}/${TARGET})
endif()
