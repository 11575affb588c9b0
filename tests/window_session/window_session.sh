#!/usr/bin/env bash
# window_session.sh DOTLOOM WINDOW_DRIVER [WRAPPER...]: runs the real
# program (under WRAPPER, e.g. valgrind and its options, if given) on a
# private X server (no other window can cover it or take its clicks),
# drives a whole session through window_driver (Tab twice, every scene,
# the title's readout with O, over the picture and over a button, "Save",
# "Save" again once the working folder is deleted, close) and
# checks what the program did: it ends with status 0, reports both saves,
# and prints no sanitizer report. In a sanitized build LeakSanitizer runs at
# exit, so a leak from the program fails here too.
set -euo pipefail
dotloom=$(realpath "$1") driver=$(realpath "$2")
shift 2
wrapper=("$@")

source "$(dirname "$0")/private_display.sh"
work=$tmp/work
mkdir "$work"

fail() {
  echo "window session: $*" >&2
  for log in dotloom.err driver.err xvfb.err; do
    [ -s "$tmp/$log" ] && { echo "--- $log" >&2; head -n 400 "$tmp/$log" >&2; }
  done
  exit 1
}

(cd "$work" && exec "${wrapper[@]}" "$dotloom") >/dev/null 2>"$tmp/dotloom.err" &
app=$!
"$driver" "$work" --delete-work-dir 2>"$tmp/driver.err" ||
  fail "the driver stopped"

# The close request is on its way; a checked program takes a while to
# look for leaks at exit.
for _ in $(seq 1200); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "dotloom is still running after the close"
status=0
wait "$app" || status=$?
app=

[ "$status" -eq 0 ] || fail "dotloom ended with status $status"
grep -q "ERROR: \(Address\|Leak\)Sanitizer\|runtime error:" "$tmp/dotloom.err" &&
  fail "a sanitizer reported"
grep -qx "saved screenshot0000.png" "$tmp/dotloom.err" ||
  fail "no \"saved screenshot0000.png\" message"
grep -qx "unable to save screenshot0000.png: No such file or directory" "$tmp/dotloom.err" ||
  fail "no \"unable to save screenshot0000.png: No such file or directory\" message for the deleted folder"
echo "window session passed"
