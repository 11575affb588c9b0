#!/bin/sh
# package_test.sh BUILD_DIR WORK_DIR QT_MAJOR: makes the Debian package of
# the build and checks that it holds the programs, their menu entry, icon and
# licence, and that it declares the Qt and OpenGL runtimes, the GL driver
# and the font.
set -eu
build=$1
work=$2
qt=$3
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/dotloom_*.deb)

dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/dotloom ./usr/bin/dotloom-check \
  ./usr/bin/dotloom-render ./usr/bin/dotloom-grade \
  ./usr/share/dotloom/grade/kit.txt \
  ./usr/share/dotloom/grade/libdotloom_grade_kit.a \
  ./usr/share/dotloom/grade/include/common/rasterizer2d.h \
  ./usr/share/applications/dotloom.desktop \
  ./usr/share/icons/hicolor/128x128/apps/dotloom.png \
  ./usr/share/doc/dotloom/copyright; do
  grep -q " $file\$" "$work/contents" || { echo "missing $file"; exit 1; }
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/dotloom/copyright |
  grep -q "Copyright (c) 2026 the dotloom authors" ||
  { echo "copyright is not the licence"; exit 1; }

case $qt in
  5) qt_packages="libqt5widgets5 libqt5gui5 libqt5core5a" ;;
  *) qt_packages="libqt6widgets6 libqt6gui6 libqt6core6 libqt6openglwidgets6
       qt6-qpa-plugins" ;;
esac
depends=$(dpkg-deb -f "$deb" Depends)
for package in $qt_packages libopengl0 libstdc++6 libc6 libgl1-mesa-dri \
  fonts-dejavu-core; do
  case ", $depends," in
    *", $package "* | *", $package,"*) ;;
    *) echo "Depends lacks $package: $depends"; exit 1 ;;
  esac
done
echo "$(basename "$deb"): contents and dependencies as expected"
echo "Depends: $depends"
