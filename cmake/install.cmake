# Install rules, in two components: "development" is the libraries with
# their headers and a CMake package, so that another project can
#   find_package(dotloom)
#   target_link_libraries(app PRIVATE dotloom::core)   # or dotloom::window
# and "runtime" is what a desktop user needs to run the program.
include(CMakePackageConfigHelpers)

set(DOTLOOM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dotloom)

install(TARGETS dotloom_platform dotloom_core dotloom_window
  EXPORT dotloomTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/common ${PROJECT_SOURCE_DIR}/external
  ${PROJECT_SOURCE_DIR}/platform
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

# The program with its desktop entry and an icon that the rasterizer draws
# at build time.
add_executable(dotloom_icon ${PROJECT_SOURCE_DIR}/dotloom/make_icon.cpp)
target_link_libraries(dotloom_icon PRIVATE dotloom::core dotloom_options)

set(DOTLOOM_ICON_DIR ${PROJECT_BINARY_DIR}/icons/hicolor)
set(DOTLOOM_ICONS "")
foreach(size 32 64 128 256)
  list(APPEND DOTLOOM_ICONS ${DOTLOOM_ICON_DIR}/${size}x${size}/apps/dotloom.png)
endforeach()
# On Windows the drawing program finds Qt's DLLs in its working folder,
# Qt's bin, which Windows searches for them; a build for Windows on another
# system cannot run it, and goes without the icon.
set(dotloom_icon_folder ${PROJECT_BINARY_DIR})
if(WIN32)
  set(dotloom_icon_folder $<TARGET_FILE_DIR:${DOTLOOM_QT}::Core>)
endif()
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "The icon is not drawn: ${CMAKE_SYSTEM_NAME}'s programs "
    "do not run here")
  set(DOTLOOM_ICONS "")
endif()
if(DOTLOOM_ICONS)
  add_custom_command(OUTPUT ${DOTLOOM_ICONS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOTLOOM_ICON_DIR}/32x32/apps
      ${DOTLOOM_ICON_DIR}/64x64/apps ${DOTLOOM_ICON_DIR}/128x128/apps
      ${DOTLOOM_ICON_DIR}/256x256/apps
    COMMAND dotloom_icon ${DOTLOOM_ICON_DIR}
    WORKING_DIRECTORY ${dotloom_icon_folder}
    DEPENDS dotloom_icon
    COMMENT "Drawing the dotloom icon"
  )
endif()
add_custom_target(dotloom_icons ALL DEPENDS ${DOTLOOM_ICONS})

install(FILES ${PROJECT_SOURCE_DIR}/dotloom/dotloom.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT runtime
)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME copyright
  COMPONENT runtime
)
if(DOTLOOM_ICONS)
  install(DIRECTORY ${DOTLOOM_ICON_DIR}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    COMPONENT runtime
  )
endif()
if(TARGET dotloom)
  install(TARGETS dotloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT runtime
  )
endif()
# Draws a scene into a PNG file from the command line, without a window.
if(TARGET dotloom-render)
  install(TARGETS dotloom-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT runtime
  )
endif()
# The exercise checker, next to the program it checks.
if(TARGET dotloom-check)
  install(TARGETS dotloom-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT runtime
  )
endif()
# The grader beside the checker, with the kit it builds each student's
# checker from (see tools/grade/CMakeLists.txt).
if(TARGET dotloom-grade)
  install(TARGETS dotloom-grade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT runtime
  )
  install(DIRECTORY ${PROJECT_BINARY_DIR}/grade-kit/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/dotloom/grade
    COMPONENT runtime
  )
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
