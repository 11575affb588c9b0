# Install rules, in two components: "development" is the common library
# with its headers and a CMake package, so that another project can
#   find_package(dotloom)
#   target_link_libraries(app PRIVATE dotloom::common)
# and "runtime" is what a desktop user needs to run the program.
include(CMakePackageConfigHelpers)

set(DOTLOOM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dotloom)

install(TARGETS common EXPORT dotloomTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/common ${PROJECT_SOURCE_DIR}/external
  DESTINATION ${DOTLOOM_INSTALL_INCLUDEDIR}
  COMPONENT development
  FILES_MATCHING PATTERN "*.h"
)
install(EXPORT dotloomTargets
  NAMESPACE dotloom::
  DESTINATION ${DOTLOOM_INSTALL_CMAKEDIR}
  COMPONENT development
)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/dotloomConfig.cmake.in
  ${PROJECT_BINARY_DIR}/dotloomConfig.cmake
  INSTALL_DESTINATION ${DOTLOOM_INSTALL_CMAKEDIR}
)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/dotloomConfigVersion.cmake
  COMPATIBILITY SameMinorVersion
)
install(FILES
  ${PROJECT_BINARY_DIR}/dotloomConfig.cmake
  ${PROJECT_BINARY_DIR}/dotloomConfigVersion.cmake
  DESTINATION ${DOTLOOM_INSTALL_CMAKEDIR}
  COMPONENT development
)
