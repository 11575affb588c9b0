# Sourced by the set-up scripts: the Debian 12 packages the project needs and
# the steps they share. This is the one list of packages.

# To build and run the app.
RUN_PACKAGES=(
  g++ cmake make pkg-config
  qtbase5-dev libgl-dev
  fonts-dejavu-core
)

# Additionally, to build and pass every test headless.
TEST_PACKAGES=(
  "${RUN_PACKAGES[@]}"
  googletest libgtest-dev libbenchmark-dev libpixman-1-dev
  xvfb xauth libgl1-mesa-dri libxcb1-dev
  clang-format desktop-file-utils
  clang libclang-rt-14-dev libxtst-dev valgrind
)

# Additionally, for scripts/lint.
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

# configure_and_build DIR [cmake options...]: a Release build in DIR.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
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

# Sanitizer settings for every sanitized run: stop at the first report,
# with a stack, and skip only the library noise named in the suppression
# files (each entry says why). The asan test preset in CMakePresets.json
# sets the same, with the GL driver of keep_gl_driver_loaded.
export_sanitizer_options() {
  local supp
  supp="$(pwd)/tests/sanitizers"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$supp/asan.supp"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
}

# The fuzzers and their seed writer, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/.
build_fuzzers() {
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DDOTLOOM_BUILD_TESTS=OFF -DDOTLOOM_BUILD_FUZZERS=ON \
    -DDOTLOOM_SANITIZE=address,undefined >/dev/null
  cmake --build build-fuzz --parallel "$(nproc)" \
    --target seed_corpus image_load_fuzzer path_fuzzer
}

# run_fuzzers SECONDS: every fuzzer at once for SECONDS each. The corpus
# each one grows stays in build-fuzz/corpus/ for the next run; a failing
# input lands in build-fuzz/findings/. Fails when any fuzzer reports.
run_fuzzers() {
  local seconds=$1 dir=build-fuzz fuzzer failed=0
  local -A pids
  rm -rf "$dir/seeds"
  mkdir -p "$dir/seeds/png" "$dir/seeds/path" "$dir/findings" \
    "$dir/corpus/png" "$dir/corpus/path"
  "$dir/tests/fuzz/seed_corpus" "$dir/seeds/png" "$dir/seeds/path"
  export_sanitizer_options
  # Inputs up to 64 KiB; one that takes over 30 s counts as a hang (the
  # largest image that load accepts takes 8 s under the sanitizers), one
  # that needs over 4 GiB as running out of memory (it needs about 1 GiB).
  for fuzzer in png:image_load_fuzzer path:path_fuzzer; do
    timeout $((seconds + 120)) "$dir/tests/fuzz/${fuzzer#*:}" \
      -max_total_time="$seconds" -max_len=65536 -timeout=30 \
      -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$dir/findings/${fuzzer#*:}-" \
      $([ "${fuzzer%%:*}" = png ] && echo -dict=tests/fuzz/png.dict) \
      "$dir/corpus/${fuzzer%%:*}" "$dir/seeds/${fuzzer%%:*}" \
      >"$dir/${fuzzer#*:}.log" 2>&1 &
    pids[${fuzzer#*:}]=$!
  done
  for fuzzer in "${!pids[@]}"; do
    if wait "${pids[$fuzzer]}"; then
      echo "$fuzzer: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/$fuzzer.log")"
    else
      echo "$fuzzer FAILED; the end of $dir/$fuzzer.log:" >&2
      tail -n 40 "$dir/$fuzzer.log" >&2
      failed=1
    fi
  done
  return $failed
}

# Mesa unloads its GL driver when a program closes its display. Whatever
# the driver's own globals still pointed to then looks leaked at exit, in a
# module LeakSanitizer can no longer name, so no suppression can single it
# out. Preloading the driver keeps it mapped; it defines no allocator, and
# the sanitizer runtime still comes before every library that does.
keep_gl_driver_loaded() {
  local driver
  for driver in /usr/lib/*/dri/swrast_dri.so; do
    if [ -e "$driver" ]; then
      export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
      export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
      return 0
    fi
  done
  echo "no Mesa swrast_dri.so found: GL driver allocations may show as leaks" >&2
}

# The whole test suite a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/; any report fails its test.
sanitized_suite() {
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDOTLOOM_SANITIZE=address,undefined
  (
    export_sanitizer_options
    keep_gl_driver_loaded
    with_display ctest --test-dir build-asan --no-tests=error --output-on-failure \
      --parallel "$(nproc)"
  )
}
