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
# The Qt and OpenGL runtimes the program links, at least the Qt it was built
# with, plus a font for the button labels.
set(qt "(>= ${Qt5_VERSION_MAJOR}.${Qt5_VERSION_MINOR})")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libgcc-s1, libqt5core5a ${qt}, libqt5gui5 ${qt}, libqt5widgets5 ${qt}, libgl1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")

include(CPack)
