#!/bin/sh
# A replacement that the file size limit stops half-way keeps the earlier
# file whole, whether the write fails or the limit's signal kills the
# program:
#   replace_under_size_limit.sh WORK_DIR PROGRAM [EMULATOR...]
set -eu
work=$1 program=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
printf 'earlier contents' >"$work/keep.png"

# 64 MiB against a limit of at most 8 MiB (the size of a block that
# ulimit counts differs between shells).
status=0
(ulimit -f 8192 && exec "$@" "$program" "$work/keep.png" 67108864) || status=$?
if [ "$status" -eq 0 ]; then
  echo "FAIL: the replacement reports success beyond the limit"
  exit 1
fi
if [ "$(cat "$work/keep.png")" != "earlier contents" ]; then
  echo "FAIL: keep.png no longer holds its earlier contents"
  exit 1
fi
visible=$(cd "$work" && ls -A)
if [ "$visible" != "keep.png" ]; then
  echo "FAIL: the folder holds more than keep.png: $visible"
  exit 1
fi
echo "the replacement failed (status $status) and keep.png is whole"
