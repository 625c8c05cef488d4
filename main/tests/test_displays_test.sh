#!/usr/bin/env bash
# The window tests' displays, as ctest hands them out: in the test environment, window tests that run at the same
# time are each on a display of their own, none of them the display of the command that runs ctest, also when two
# ctest runs share the environment; without the test environment they run one at a time on the display ctest was
# started on. Stand-in window tests of a small project that takes the displays as this one does
# (cmake/TestDisplays.cmake, support/test_display.sh) note where they ran.
# usage: test_displays_test.sh SOURCE_DIR CMAKE CTEST
set -euo pipefail
source_dir=$1 cmake=$2 ctest=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/project" "$work/notes"
# Each notes its display, whether its display's X server is there, and whether another ran while it did; with
# `together` set to a number, it waits until that many have started (they run side by side or not at all).
cat >"$work/window_test.sh" <<EOF
#!/usr/bin/env bash
set -u
. "$source_dir/main/tests/support/test_display.sh"
notes=$work/notes
echo "\$DISPLAY" >"\$notes/\$1.display"
[ -S "/tmp/.X11-unix/X\${DISPLAY#:}" ] && touch "\$notes/\$1.live"
touch "\$notes/\$1.running"
running=\$(ls "\$notes"/*.running | wc -l)
[ "\$running" -gt 1 ] && touch "\$notes/\$1.beside"
if [ -n "\${together:-}" ]; then
  for _ in \$(seq 1 200); do
    [ "\$(ls "\$notes"/*.display | wc -l)" -eq "\$together" ] && break
    sleep 0.05
  done
else
  sleep 0.5
fi
rm "\$notes/\$1.running"
EOF
chmod +x "$work/window_test.sh"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(displays NONE)
enable_testing()
list(APPEND CMAKE_MODULE_PATH "$source_dir/cmake")
include(TestDisplays)
foreach(name \${names})
  add_test(NAME \${name} COMMAND "$work/window_test.sh" \${name})
  set_tests_properties(\${name} PROPERTIES RESOURCE_GROUPS \${PEDALWICK_TEST_DISPLAY_RESOURCE})
endforeach()
EOF
"$cmake" -S "$work/project" -B "$work/build" "-Dnames=one;two;three" >/dev/null
"$cmake" -S "$work/project" -B "$work/build-beside" "-Dnames=four" >/dev/null

# In the test environment, with a pool of three: side by side, on three displays, none the command's own.
PEDALWICK_TEST_DISPLAYS=3 "$source_dir/scripts/test-env" env together=3 bash -c '
  echo "$DISPLAY" >"$1/own"
  "$2" --test-dir "$3" -j3 --output-on-failure >"$1/pool.log" 2>&1' test-env "$work" "$ctest" "$work/build" ||
  fail "the run in the test environment failed: $(cat "$work/pool.log")"
for name in one two three; do
  [ -e "$work/notes/$name.live" ] || fail "$name ran on $(cat "$work/notes/$name.display"), which no X server serves"
done
displays=$(cat "$work/notes"/*.display | sort -u | wc -l)
[ "$displays" -eq 3 ] || fail "three tests side by side shared displays: $(cat "$work/notes"/*.display | tr '\n' ' ')"
grep -qxF "$(cat "$work/own")" "$work/notes"/*.display && fail "a test ran on the display of the command that ran ctest"
[ "$(ls "$work/notes"/*.beside 2>/dev/null | wc -l)" -gt 0 ] || fail "the three tests did not run side by side"

# Two ctest runs in one environment, each handing out the pool's displays as if it were alone: four tests side by
# side on four displays.
rm -f "$work/notes"/*
PEDALWICK_TEST_DISPLAYS=4 "$source_dir/scripts/test-env" env together=4 bash -c '
  "$2" --test-dir "$3" -j3 --output-on-failure >"$1/pool.log" 2>&1 &
  "$2" --test-dir "$4" --output-on-failure >"$1/beside.log" 2>&1 || exit 1
  wait $!' test-env "$work" "$ctest" "$work/build" "$work/build-beside" ||
  fail "two ctest runs in one environment failed: $(cat "$work/pool.log" "$work/beside.log")"
[ "$(cat "$work/notes"/*.display | sort -u | wc -l)" -eq 4 ] ||
  fail "two ctest runs side by side shared displays: $(cat "$work/notes"/*.display | tr '\n' ' ')"

# Without the test environment: one at a time, on the display ctest was started on.
rm -f "$work/notes"/*
env -u PEDALWICK_TEST_DISPLAY_POOL DISPLAY=:4242 "$ctest" --test-dir "$work/build" -j3 --output-on-failure \
  >"$work/inherited.log" 2>&1 || fail "the run on the display it was given failed: $(cat "$work/inherited.log")"
[ "$(cat "$work/notes"/*.display | sort -u)" = ":4242" ] ||
  fail "tests left the display they were started on: $(cat "$work/notes"/*.display | tr '\n' ' ')"
[ "$(ls "$work/notes"/*.beside 2>/dev/null | wc -l)" -eq 0 ] || fail "tests sharing the display ran side by side"
echo "window tests side by side on displays of their own, also from two ctest runs; one at a time on a display given from outside"
