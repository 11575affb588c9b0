# Sourced by the set-up scripts: the Debian 12 packages the project needs and
# the steps they share. This is the one list of packages; the build set-ups
# themselves are the presets in CMakePresets.json.

# To build and run the app.
RUN_PACKAGES=(
  g++ cmake make ninja-build pkg-config
  qtbase5-dev libgl-dev
  fonts-dejavu-core
)

# Additionally, to build and pass every test headless.
TEST_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  googletest libgtest-dev libbenchmark-dev libpixman-1-dev
  xvfb xauth libgl1-mesa-dri libxcb1-dev
  clang-format desktop-file-utils libxml2-utils python3
  clang libclang-rt-14-dev libxtst-dev valgrind bubblewrap
  qt6-base-dev libqt6opengl6-dev dpkg-dev
  g++-mingw-w64-x86-64-posix wine64 wine
)

# Additionally, for scripts/screenshots: the class page is drawn by a
# headless browser.
SCREENSHOT_PACKAGES=(
  "${TEST_PACKAGES[@]}"
  chromium
)

# Additionally, for the lint preset (scripts/lint, scripts/test).
LINT_PACKAGES=(
  "${TEST_PACKAGES[@]}"
  clang-tidy
)

# Installs whichever of the given packages are missing; silent when none is.
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
      grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The project's own C++ sources, tracked ones only (nothing from build/).
cxx_sources() {
  git ls-files -- '*.cpp' '*.h'
}

# Fails, naming each file and line, when a source differs from what
# clang-format (with .clang-format) makes of it.
check_format() {
  local files
  mapfile -t files < <(cxx_sources)
  clang-format --dry-run --Werror "${files[@]}"
}

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}

# Runs a command with a display: the current one, or a private Xvfb server
# with software OpenGL when there is none.
with_display() {
  if has_display; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" "$@"
  fi
}

# The tests run in parallel, as many at once as there are cores.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
