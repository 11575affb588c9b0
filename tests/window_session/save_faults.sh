#!/usr/bin/env bash
# save_faults.sh DOTLOOM WINDOW_DRIVER: the real program on a private X
# server saves a screenshot where the write cannot complete: under a file
# size limit (ulimit -f), and with its standard error a pipe whose reader
# has gone. Either way it must not die of the signal the write raises
# (SIGXFSZ, SIGPIPE): under the limit it reports "unable to save" and
# leaves no file at all, with standard error gone it saves as usual; in
# both it ends with status 0 once its window is closed.
set -euo pipefail
dotloom=$(realpath "$1") driver=$(realpath "$2")

source "$(dirname "$0")/private_display.sh"
mkdir -m 700 "$tmp/runtime"
# The GL driver would fill its shader cache under the file size limit.
export XDG_RUNTIME_DIR=$tmp/runtime XDG_CACHE_HOME=$tmp/cache MESA_SHADER_CACHE_DISABLE=true
failed=0

# session WHAT: runs the program started by the function start_WHAT in a
# fresh work folder, saves once through the driver, closes the window and
# leaves the status in $status.
session() {
  work=$tmp/$1
  mkdir "$work"
  "start_$1" &
  app=$!
  status=0
  if "$driver" "$work" --save-once 2>"$tmp/driver.err"; then
    for _ in $(seq 600); do
      kill -0 "$app" 2>/dev/null || break
      sleep 0.1
    done
  else
    echo "the driver stopped: $(cat "$tmp/driver.err")" >&2
    kill "$app" 2>/dev/null || true
  fi
  wait "$app" || status=$?
  app=
}

report() {
  if [ "$2" = ok ]; then echo "ok: $1"; else echo "FAIL: $1: $2" >&2; failed=1; fi
}

# 1 KiB: less than any screenshot of a drawn scene.
start_size_limit() {
  cd "$work" && ulimit -f 1 && exec "$dotloom" 2>"$tmp/size_limit.err"
}
session size_limit
if [ "$status" -ne 0 ]; then
  report "file size limit" "status $status"
elif ! grep -qx "unable to save screenshot0000.png: File too large" "$tmp/size_limit.err"; then
  report "file size limit" "no \"unable to save screenshot0000.png: File too large\" message"
elif [ -n "$(ls -A "$work")" ]; then
  report "file size limit" "files left: $(ls -A "$work")"
else
  report "file size limit" ok
fi

# The reader of the pipe exits at once; every later write to standard
# error meets a pipe without readers.
start_no_stderr() {
  cd "$work" && exec "$dotloom" 2> >(exit 0)
}
session no_stderr
if [ "$status" -ne 0 ]; then
  report "standard error gone" "status $status"
elif ! head -c 8 "$work/screenshot0000.png" | od -An -tx1 | grep -q "89 50 4e 47"; then
  report "standard error gone" "no screenshot0000.png"
else
  report "standard error gone" ok
fi
exit $failed
