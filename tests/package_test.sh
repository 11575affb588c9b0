#!/bin/sh
# package_test.sh BUILD_DIR WORK_DIR: makes the Debian package of the build
# and checks that it holds the program, its menu entry and icon, and that it
# declares the Qt and OpenGL runtimes.
set -eu
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/dotloom_*.deb)

dpkg-deb -c "$deb" >"$work/contents"
for file in ./usr/bin/dotloom ./usr/bin/dotloom-check \
  ./usr/share/applications/dotloom.desktop \
  ./usr/share/icons/hicolor/128x128/apps/dotloom.png; do
  grep -q " $file\$" "$work/contents" || { echo "missing $file"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt5widgets5 libqt5gui5 libqt5core5a libopengl0 libgl1; do
  case "$depends" in
    *"$package"*) ;;
    *) echo "Depends lacks $package: $depends"; exit 1 ;;
  esac
done
echo "$(basename "$deb"): contents and dependencies as expected"
