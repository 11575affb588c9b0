#!/usr/bin/env bash
# live_rebuild.sh SOURCE_DIR LIVE_DRIVER CMAKE [SHOTS]: the learner's loop
# with the window open, on a private X server, in a scratch copy of the tree
# built with the learn preset (the app alone). L stops and starts the
# watching. The window, placed and sized anew, is open on Few Lines in D;
# a correct line saved into the exercise file gives, within 10 s and with
# no key pressed, the same view with nothing missing or extra, the window
# where it was; a syntax error saved next shows the first error over the
# old picture; in
# the playground a drag of the line's end point by five pixels draws it
# anew and the readout gives the definition's reason; a line that writes
# outside the image brings the window back with a note; closing ends the
# program with status 0. Then --case opens the playground on a triangle.
# Prints how long each save took to show the new code's picture. With
# SHOTS, a folder, keeps the window with the compile error over the
# picture there as compile-error.png (for scripts/screenshots).
set -euo pipefail
src=$(realpath "$1") driver=$(realpath "$2") cmake=$3
shots=()
[ -z "${4:-}" ] || shots=("shot=$(realpath "$4")/compile-error.png")

source "$(dirname "$0")/../window_session/private_display.sh"

fail() {
  echo "live rebuild: $*" >&2
  for log in dotloom.err driver.err build.log; do
    [ -s "$tmp/$log" ] && { echo "--- $log" >&2; tail -n 60 "$tmp/$log" >&2; }
  done
  exit 1
}

tree=$tmp/tree
mkdir "$tree"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
(cd "$tree" && "$cmake" --preset learn && "$cmake" --build --preset learn \
  --target dotloom) >"$tmp/build.log" 2>&1 || fail "the learn build failed"
exercise=$tree/common/rasterizer2d.cpp
cp "$exercise" "$tmp/starter.cpp"

drive() {
  "$driver" "$@" >>"$tmp/driver.out" 2>>"$tmp/driver.err" ||
    fail "the driver stopped at: $*"
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Saves the starter with line's body replaced by $1, in one write,
# as an editor does.
line_body() {
  python3 - "$tmp/starter.cpp" "$exercise" "$1" <<'PY'
import sys
starter, path, body = sys.argv[1:]
text = open(starter).read()
# The definitions, for a correct line that is no solution.
text = text.replace('#include "common/rasterizer2d.h"\n',
                    '#include "common/rasterizer2d.h"\n'
                    '#include "common/exercise/rules.h"\n', 1)
head = "void Primitives2D::line(int x0, int y0, int x1, int y1) {\n"
start = text.index(head) + len(head)
end = text.index("\n}\n", start)
open(path, "w").write(text[:start] + body + text[end:])
PY
}
# Correct by construction, and no solution: it plots the definition's
# pixels.
correct_line() {
  line_body '  for (const check::Slot& slot : check::expectLine(x0, y0, x1, y1))
    plot(slot.front().x, slot.front().y);'
}

(cd "$tmp" && exec "$tree/build/learn/dotloom") >/dev/null 2>"$tmp/dotloom.err" &
app=$!
pid=$app

# The learn build watches from the start; L stops and starts it. The
# window is put where a window manager might, before a scene: a resize
# clears the picture.
drive "title~ — live" key=l "title!— live" key=l "title~ — live" \
  place=30,40,804,604 placed=30,40,804,604 keep scene=0 changed key=d \
  "title~difference: " "title~ — live"

# A correct line: the new code's picture, with no key pressed.
start=$(now_ms)
correct_line
drive "title~difference: 0 missing, 0 extra" "title~ — live" \
  placed=30,40,804,604
took=$(($(now_ms) - start))
echo "save to the new picture (a correct line): $took ms"
[ "$took" -le 10000 ] || fail "the new picture took over 10 s"
kill -0 "$pid" || fail "the program ended"

# A syntax error: the old picture stays, the first error over it.
drive keep "sh=echo 'this is not C++' >>'$exercise'" "title~build failed" note \
  same "${shots[@]}"
grep -q "^dotloom: build failed: common/rasterizer2d.cpp, line [0-9]*: " \
  "$tmp/dotloom.err" || fail "no first error on standard error"
drive "title~difference: 0 missing, 0 extra"

# The fix saved (not the code running: that would need no build): rebuilt,
# the note gone.
start=$(now_ms)
line_body '  // mended
  for (const check::Slot& slot : check::expectLine(x0, y0, x1, y1))
    plot(slot.front().x, slot.front().y);'
drive "title~building..." "title~ — live" no-note \
  "title~difference: 0 missing, 0 extra"
echo "save to the new picture (the error mended): $(($(now_ms) - start)) ms"

# The playground: the line's end (150, 100) dragged five pixels right, at
# the 4x view of a 201 x 151 image, row 0 at the bottom of 604.
drive key=p key=1 "title~playground: line(50, 50, 150, 100)" keep \
  drag=602,201,20,0 "title~playground: line(50, 50, 155, 100)" changed \
  move=202,401 "title~the definition: written: pixel (50, 50)"

# A line that writes outside the image ends the program; the window comes
# back with the same playground, naming the call.
line_body '  plot(x0, -1);'
drive "title~ — live" note "title~playground: line(50, 50, 155, 100)" \
  placed=30,40,804,604
grep -q "check failed" "$tmp/dotloom.err" || fail "no failed check on standard error"
kill -0 "$pid" || fail "the program did not come back"

correct_line
drive no-note "title~playground: line(50, 50, 155, 100) — 0 missing, 0 extra" close
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "dotloom ended with status $status"

# From the checker's command to the playground.
(cd "$tmp" && exec "$tree/build/learn/dotloom" --case \
  "triangle(10, 10, 24, 24, 10, 24)") >/dev/null 2>"$tmp/dotloom.err" &
app=$!
drive "title~playground: triangle(10, 10, 24, 24, 10, 24)" close
wait "$app" || fail "dotloom --case ended with status $?"
app=
echo "live rebuild passed"
