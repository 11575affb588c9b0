# Sourced by the session scripts: a scratch folder $tmp and a private X
# server (no other window can cover the program or take its clicks) on
# $DISPLAY. Whatever the script started as $app, and the server, end with
# the script, and the folder goes with them.
tmp=$(mktemp -d)
xvfb=
app=
# Runs on every exit. It must not stop half-way (a kill of a process that
# has already ended fails): an Xvfb left running would outlive the test.
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
# Neither the server nor the program keeps the test's output open, so even
# one that outlived the script could not hold up the test runner.
Xvfb -displayfd 3 -screen 0 1280x1024x24 +extension GLX -nolisten tcp \
  3>"$tmp/display" >/dev/null 2>"$tmp/xvfb.err" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
[ -s "$tmp/display" ] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.err" >&2; exit 1; }
export DISPLAY=:$(cat "$tmp/display")
