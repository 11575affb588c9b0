# cpack --config build/CPackConfig.cmake makes a Debian package of the
# runtime component: the program, its desktop entry, its icons and its
# licence. The libraries and headers stay with cmake --install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dotloom)
set(CPACK_PACKAGE_VENDOR "dotloom developers")
set(CPACK_PACKAGE_CONTACT "dotloom developers <dotloom@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sandbox for learning 2D rasterization")
set(CPACK_PACKAGE_DESCRIPTION
  "A Qt window shows a software framebuffer at 4x zoom; demo scenes draw\n\
lines, triangles and circles into it with a small integer rasterizer, and\n\
Save writes numbered PNG screenshots.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};dotloom;runtime;/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps names the packages of the libraries the program links
# (Qt, libopengl0, the C++ runtime). What no library names is listed here:
# the GL driver that the GL libraries load at run time, a font for the
# labels and, with Qt 6, the package of its window-system plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, fonts-dejavu-core")
if(DOTLOOM_QT_MAJOR STREQUAL "6")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()

include(CPack)
