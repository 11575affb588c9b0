# cpack --config build/CPackConfig.cmake makes a Debian package of the
# runtime component: the program, its desktop entry and its icons. The
# library and headers stay with cmake --install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dotloom)
set(CPACK_PACKAGE_VENDOR "dotloom developers")
set(CPACK_PACKAGE_CONTACT "dotloom developers <dotloom@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sandbox for learning 2D rasterization")
set(CPACK_PACKAGE_DESCRIPTION
  "A Qt 5 window shows a software framebuffer at 4x zoom; demo scenes draw\n\
lines, triangles and circles into it with a small integer rasterizer, and\n\
Save writes numbered PNG screenshots.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};dotloom;runtime;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the program links (Qt at least as new as it was built
# with; libopengl0 for the GL calls made outside Qt), the GLX library that
# Qt's OpenGL windows use (it brings a driver) and a font for the labels.
set(qt "(>= ${Qt5_VERSION_MAJOR}.${Qt5_VERSION_MINOR})")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libgcc-s1, libqt5core5a ${qt}, libqt5gui5 ${qt}, libqt5widgets5 ${qt}, libopengl0, libgl1, fonts-dejavu-core")

include(CPack)
