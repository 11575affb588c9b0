#!/usr/bin/env bash
# start_up_faults.sh DOTLOOM: starts the real program where it cannot run,
# without a display and without OpenGL 2.1, and checks that it says so in
# one line on standard error, exits with status 1 and writes nothing. The
# OpenGL cases need the display the test runs on (skipped without one).
set -euo pipefail
dotloom=$(realpath "$1")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime" "$tmp/empty"
mkdir "$tmp/work"
# Qt's own notes about a missing runtime folder are not what is tested.
export XDG_RUNTIME_DIR=$tmp/runtime
unset QT_QPA_PLATFORM
failed=0

# check WHAT LINE exact|last [env arguments...]: the program, started with
# the environment changed as `env` does, must end with status 1 and
# print LINE as all of its standard error (exact) or as its last line
# (last: the GL driver prints notes of its own before).
check() {
  local what=$1 line=$2 match=$3 status=0
  shift 3
  (cd "$tmp/work" && exec env "$@" timeout 60 "$dotloom") \
    </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
  local printed
  if [ "$match" = exact ]; then printed=$(cat "$tmp/err"); else printed=$(tail -n 1 "$tmp/err"); fi
  if [ "$status" -ne 1 ] || [ "$printed" != "$line" ] || [ -s "$tmp/out" ] ||
    [ -n "$(ls -A "$tmp/work")" ]; then
    echo "FAIL: $what: status $status, standard error:" >&2
    sed 's/^/  /' "$tmp/err" >&2
    echo "  (expected status 1 and \"$line\")" >&2
    failed=1
  else
    echo "ok: $what"
  fi
}

check "nonsense display" "dotloom: cannot open display :239" exact DISPLAY=:239
check "no display set" "dotloom: cannot open display" exact \
  -u DISPLAY -u WAYLAND_DISPLAY

if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: the OpenGL cases need one" >&2
  [ $failed -eq 0 ] && exit 77
  exit 1
fi
no_gl="dotloom: OpenGL 2.1 or newer is not available"
check "no OpenGL in Qt" "$no_gl" exact QT_XCB_GL_INTEGRATION=none
check "OpenGL 1.1" "$no_gl" exact MESA_GL_VERSION_OVERRIDE=1.1
check "OpenGL 2.0" "$no_gl" exact MESA_GL_VERSION_OVERRIDE=2.0
check "no GL driver" "$no_gl" last LIBGL_DRIVERS_PATH="$tmp/empty"
exit $failed
