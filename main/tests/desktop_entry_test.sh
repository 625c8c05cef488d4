#!/usr/bin/env bash
# The "pedalwick" scheme's desktop entry: `cmake --install` puts it beside the installed program, naming it in
# its Exec line; scripts/register-scheme writes it for a built program and hands it to the desktop's tools
# when they are there, and is quiet and successful when they are not or when nothing can be written.
# usage: desktop_entry_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Installed: the program and its entry, the Exec line pointing at the program under the prefix.
prefix="$work/pre fix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/pedalwick" ] || fail "no installed program"
installed="$prefix/share/applications/pedalwick.desktop"
[ -f "$installed" ] || fail "no installed desktop entry"
grep -qx 'MimeType=x-scheme-handler/pedalwick;' "$installed" || fail "the entry does not claim the scheme"
grep -qxF "Exec=\"$prefix/bin/pedalwick\" %u" "$installed" || fail "Exec line: $(grep '^Exec=' "$installed")"
grep -qx 'Type=Application' "$installed" || fail "not an application entry"
desktop-file-validate "$installed" || fail "the installed entry is not valid"

# Registered for a built program, with stand-ins for the desktop's tools that note how they were called.
tools="$work/tools"
mkdir -p "$tools"
for tool in xdg-mime update-desktop-database; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$work" >"$tools/$tool"
  chmod +x "$tools/$tool"
done
program="$work/odd \$name%&/pedalwick"
mkdir -p "$(dirname "$program")"
touch "$program"
data="$work/data"
XDG_DATA_HOME="$data" PATH="$tools:$PATH" "$top/scripts/register-scheme" "$program" >"$work/out" 2>&1 ||
  fail "register-scheme failed"
[ ! -s "$work/out" ] || fail "register-scheme said: $(cat "$work/out")"
registered="$data/applications/pedalwick.desktop"
exec_line=$(grep '^Exec=' "$registered")
case "$exec_line" in
  *"\"$work/odd \\\\\$name%%&/pedalwick\" %u") ;;
  *) fail "registered Exec line: $exec_line" ;;
esac
grep -qx 'MimeType=x-scheme-handler/pedalwick;' "$registered" || fail "the registered entry does not claim the scheme"
desktop-file-validate "$registered" || fail "the registered entry is not valid"
grep -qxF "update-desktop-database -q $data/applications" "$work/calls" || fail "calls: $(cat "$work/calls")"
grep -qxF "xdg-mime default pedalwick.desktop x-scheme-handler/pedalwick" "$work/calls" || fail "calls: $(cat "$work/calls")"

# Without the tools, and where nothing can be written, it still succeeds and says nothing.
bare="$work/bare"
mkdir -p "$bare"
for tool in bash dirname realpath mkdir mv id cat; do ln -s "$(command -v "$tool")" "$bare/$tool"; done
rm -f "$work/calls"
XDG_DATA_HOME="$work/data2" PATH="$bare" "$top/scripts/register-scheme" "$program" >"$work/out" 2>&1 ||
  fail "register-scheme failed without the tools"
[ ! -s "$work/out" ] || fail "register-scheme said: $(cat "$work/out")"
[ -f "$work/data2/applications/pedalwick.desktop" ] || fail "no entry written without the tools"
[ ! -e "$work/calls" ] || fail "a tool was called"
touch "$work/file"
XDG_DATA_HOME="$work/file" PATH="$tools:$PATH" "$top/scripts/register-scheme" "$program" >"$work/out" 2>&1 ||
  fail "register-scheme failed where it cannot write"
[ ! -s "$work/out" ] || fail "register-scheme said: $(cat "$work/out")"
XDG_DATA_HOME="$data" "$top/scripts/register-scheme" "$work/missing" >"$work/out" 2>&1 || fail "a missing program failed"
echo "desktop entry: installed and registered"
