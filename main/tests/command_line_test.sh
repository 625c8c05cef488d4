#!/usr/bin/env bash
# The command line of the real executable, as a user sees it in the terminal: --help and --version answer
# without a display and exit 0, a bad option exits 2 with the reason on standard error, and a second launch
# hands its arguments to the running application, which logs the hand-over, and tells the terminal that it did.
# usage: command_line_test.sh PEDALWICK_BINARY OUTPUT_DIR
set -uo pipefail
binary=$1 out=$2
mkdir -p "$out"
. "$(dirname "$0")/support/test_display.sh"
: "${DISPLAY:?the command-line test needs an X display: run it in scripts/test-env, or set DISPLAY}"
fail() { echo "FAIL: $*"; exit 1; }

# Its own runtime and state folders: the single-instance lock and the session logs of this test only.
private=$(mktemp -d)
export XDG_RUNTIME_DIR=$private/runtime XDG_STATE_HOME=$private/state
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
first=""
trap '[ -n "$first" ] && kill -9 $first 2>/dev/null; rm -rf "$private"' EXIT

run_without_display() {  # ARGS...: sets status, stdout and stderr
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$binary" "$@" >"$out/stdout" 2>"$out/stderr"
  status=$?
  stdout=$(cat "$out/stdout") stderr=$(cat "$out/stderr")
  printf '$ pedalwick %s\n%s%s[exit %s]\n\n' "$*" "${stdout:+$stdout$'\n'}" "${stderr:+$stderr$'\n'}" "$status" >>"$out/terminal.txt"
}
: >"$out/terminal.txt"

run_without_display --help
[ "$status" -eq 0 ] || fail "--help exited $status: $stderr"
grep -q -- "--simulate" <<<"$stdout" || fail "--help does not list --simulate: $stdout"
grep -q "^Usage: " <<<"$stdout" || fail "--help has no usage line: $stdout"

run_without_display --version
[ "$status" -eq 0 ] || fail "--version exited $status: $stderr"
grep -qE "^Pedalwick [0-9]+\.[0-9]+\.[0-9]+$" <<<"$stdout" || fail "--version printed: $stdout"

run_without_display --no-such-option
[ "$status" -eq 2 ] || fail "a bad option exited $status"
[ -z "$stdout" ] || fail "a bad option printed to standard output: $stdout"
grep -q "Unknown option 'no-such-option'" <<<"$stderr" || fail "a bad option said: $stderr"

# The first launch, on the test display with simulated devices; it is up once its session log says so.
"$binary" --simulate >"$out/first.log" 2>&1 &
first=$!
logs=$XDG_STATE_HOME/pedalwick/logs
session=""
for _ in $(seq 1 120); do
  kill -0 $first 2>/dev/null || fail "the first launch exited early: $(cat "$out/first.log")"
  session=$(ls "$logs"/session-*.log 2>/dev/null | head -n1)
  [ -n "$session" ] && grep -q "\[app\] started$" "$session" && break
  sleep 0.25
done
grep -q "\[app\] started$" "$session" 2>/dev/null || fail "the first launch did not start"

"$binary" "pedalwick://oauth-callback?code=1" >"$out/stdout" 2>"$out/stderr"
status=$?
stdout=$(cat "$out/stdout") stderr=$(cat "$out/stderr")
printf '$ pedalwick pedalwick://oauth-callback?code=1   (while one runs)\n%s%s[exit %s]\n' \
  "${stdout:+$stdout$'\n'}" "${stderr:+$stderr$'\n'}" "$status" >>"$out/terminal.txt"
[ "$status" -eq 0 ] || fail "the second launch exited $status: $stderr"
grep -q "already running" <<<"$stdout" || fail "the second launch said: $stdout"
# The address reaches the running application, which logs the hand-over but never the address: a sign-in
# answer carries its code.
for _ in $(seq 1 120); do
  grep -q "A later launch handed over:" "$session" && break
  sleep 0.25
done
grep -q "A later launch handed over:" "$session" ||
  fail "the running application did not log the hand-over: $(cat "$session")"
grep -q "code=1" "$session" && fail "the handed-over address reached the session log: $(cat "$session")"
[ "$(ls "$logs"/session-*.log | wc -l)" -eq 1 ] || fail "the second launch started a session of its own"

kill -TERM $first
wait $first
status=$?
first=""
[ "$status" -eq 0 ] || fail "the first launch exited $status on SIGTERM"
cat "$out/terminal.txt"
