#!/usr/bin/env bash
# Starts the real application on the test X server, waits for its window, saves a screenshot and checks
# that the window shows the theme's background, then asks it to quit with SIGTERM and expects exit 0 and the
# quit line in the session log, and no warning of the views.
# usage: window_smoke_test.sh PEDALWICK_BINARY SHOT_DIR
set -uo pipefail
binary=$1 shots=$2
mkdir -p "$shots"
shot="$shots/window.png"
. "$(dirname "$0")/support/test_display.sh"
: "${DISPLAY:?the window smoke test needs an X display: run it in scripts/test-env, or set DISPLAY}"

# Folders of its own: the settings, the session log and the single-instance lock of this launch only.
private=$(mktemp -d)
export XDG_CONFIG_HOME=$private/config XDG_STATE_HOME=$private/state XDG_RUNTIME_DIR=$private/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The setup sheet of a first launch would dim the window: this launch counts the setup as done.
printf '[General]\nonboardingVersion=1\n' >"$XDG_CONFIG_HOME/pedalwick.conf"

"$binary" >"$shots/app.log" 2>&1 &
app=$!
trap 'kill -9 $app 2>/dev/null; rm -rf "$private"' EXIT

# The theme's window background is a gradient from deep #14082E to void #08041A; wait until a point in the
# margin around the panel canvas, off the grid and the scanlines, shows a colour between the two (of two
# neighbouring points at least one misses every one-point line).
between_void_and_deep() {
  local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
  [ "$r" -ge 8 ] && [ "$r" -le 20 ] && [ "$g" -ge 4 ] && [ "$g" -le 8 ] && [ "$b" -ge 26 ] && [ "$b" -le 46 ]
}
found=""
for _ in $(seq 1 60); do
  sleep 0.5
  kill -0 $app 2>/dev/null || { echo "the application exited early:"; cat "$shots/app.log"; exit 1; }
  import -window root "$shot" 2>/dev/null || continue
  colours=$(convert "$shot" -format '%k' info:)
  for y in 401 402; do
    centre=$(convert "$shot" -format "%[hex:p{9,$y}]" info:)
    if [ "$colours" -gt 1 ] && between_void_and_deep "${centre:0:6}"; then found=yes; break; fi
  done
  [ -n "$found" ] && break
done
if [ -z "$found" ]; then
  echo "no window with the theme's background appeared (colours: ${colours:-?}, pixel: ${centre:-?})"
  cat "$shots/app.log"
  exit 1
fi
echo "screenshot: $shot ($colours colours)"

kill -TERM $app
for _ in $(seq 1 40); do
  kill -0 $app 2>/dev/null || break
  sleep 0.25
done
if kill -0 $app 2>/dev/null; then echo "the application did not quit on SIGTERM"; exit 1; fi
wait $app
status=$?
trap 'rm -rf "$private"' EXIT
logs="$XDG_STATE_HOME/pedalwick/logs"
session=$(ls -t "$logs"/session-*.log 2>/dev/null | head -n1)
[ -n "$session" ] || { echo "no session log in $logs"; cat "$shots/app.log"; exit 1; }
cp "$session" "$shots/session.log"
grep -q "INFO  \[app\] quit$" "$session" || { echo "no quit line in the session log:"; cat "$session"; exit 1; }
# A view that warns (a failed binding, an object gone before its view) has a fault, at start or at the end.
if grep -q "qrc:/" "$shots/app.log"; then echo "the views warned:"; grep "qrc:/" "$shots/app.log"; exit 1; fi
exit $status
