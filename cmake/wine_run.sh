#!/bin/sh
# Runs a Windows program under Wine, headless and as any user, root too:
#   wine_run.sh WINE PREFIX PROGRAM [ARGUMENT...]
# PREFIX (a folder of the build tree) is made on first use, once, however
# many tests start at the same time.
set -eu
wine=$1
export WINEPREFIX=$2
shift 2
export WINELOADER="$wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No display: Wine's console programs need none, and must not look for one.
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1
      "$(dirname "$wine")/wineserver" -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
