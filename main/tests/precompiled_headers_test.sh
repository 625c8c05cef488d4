#!/usr/bin/env bash
# A build tree configured afresh, with the defaults, compiles the application's floors and its test programs with
# precompiled Qt and standard headers: every batch of their sources names a precompiled header in its compile
# command (the entry point and the crash helper program are compiled without one).
# A floor or a test program given a definition the shared header depends on (here the standard library's
# assertions, given to one of each in the same tree) fails to compile: the compiler rejects the header, and that
# is an error, not a warning after which every source parses the headers again.
# usage: precompiled_headers_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source_dir=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
# The standard library's assertions for one floor and one test program, given once every target is defined.
cat >"$tree/assertions.cmake" <<'EOF'
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL
  target_compile_definitions pedalwick_devices PRIVATE _GLIBCXX_ASSERTIONS)
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL
  target_compile_definitions app_Support_tests PRIVATE _GLIBCXX_ASSERTIONS)
EOF
if ! "$cmake" -S "$source_dir" -B "$tree" -G Ninja -DCMAKE_PROJECT_INCLUDE="$tree/assertions.cmake" \
    >"$tree/configure.log" 2>&1; then
  cat "$tree/configure.log"
  exit 1
fi
python3 - "$tree" <<'EOF'
import json
import os
import re
import sys

tree = sys.argv[1]
batch = re.compile(r"/([A-Za-z0-9_]+)_batches/batch_\d+\.cpp$")
without = {"pedalwick", "crash_on_purpose"}
checked, missing = set(), []
for command in json.load(open(os.path.join(tree, "compile_commands.json"))):
    match = batch.search(command["file"])
    if not match or not command["file"].startswith(os.path.join(tree, "main") + os.sep) or match.group(1) in without:
        continue
    checked.add(match.group(1))
    if "cmake_pch" not in command["command"]:
        missing.append(os.path.relpath(command["file"], tree))
floors = {"pedalwick_base", "pedalwick_devices", "pedalwick_state", "pedalwick_features", "pedalwick_app"}
if not floors <= checked or not any(name.startswith("app_") for name in checked):
    sys.exit(f"expected the floors and the test programs among the compiled targets, found: {sorted(checked)}")
if missing:
    print("compiled without a precompiled header:", *missing, sep="\n  ")
    sys.exit(1)
print(f"{len(checked)} targets compile with precompiled headers")
EOF
# Each shared header is precompiled by the build's own command, then the first batch of the target given the
# assertions is compiled by the build's command for it, stopped at the first error (the rejected header, where
# it is one) rather than compiled whole. The compiler cache is left out: the headers are some 200 MB each, and
# this tree's paths are never seen again.
python3 - "$tree" <<'EOF'
import json
import os
import subprocess
import sys

tree = sys.argv[1]
commands = json.load(open(os.path.join(tree, "compile_commands.json")))
environment = dict(os.environ, CCACHE_DISABLE="1")
cases = [("pedalwick_base", "pedalwick_devices"), ("app_test_support", "app_Support_tests")]


def command_for(ending):
    found = [command for command in commands if command["file"].endswith(ending)]
    if len(found) != 1:
        sys.exit(f"expected one compile command for {ending}, found {len(found)}")
    return found[0]


def run_all(runs):
    """Runs compile commands (each with extra options) side by side; gives each one's exit code and output."""
    started = [subprocess.Popen(command["command"] + extra, shell=True, cwd=command["directory"], env=environment,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
               for command, extra in runs]
    outputs = [process.communicate()[0] for process in started]
    return [(process.returncode, output) for process, output in zip(started, outputs)]


for (owner, _), (code, output) in zip(cases, run_all(
        [(command_for(f"/{owner}.dir/cmake_pch.hxx.cxx"), "") for owner, _ in cases])):
    if code != 0:
        sys.exit(f"precompiling the header of {owner} failed:\n{output}")
users = [command_for(f"/{user}_batches/batch_0.cpp") for _, user in cases]
for (_, user), command in zip(cases, users):
    if "-D_GLIBCXX_ASSERTIONS" not in command["command"]:
        sys.exit(f"{user} was not given the assertions")
failed = False
for (owner, user), (code, output) in zip(cases, run_all([(command, " -Wfatal-errors") for command in users])):
    if code == 0 or "not used because" not in output:
        print(f"{user} with the assertions, against the precompiled header of {owner}:",
              "compiled" if code == 0 else "failed otherwise", f"(exit {code}):\n{output}")
        failed = True
if failed:
    sys.exit(1)
print("a header rejected by the compiler fails the build, of a floor and of a test program")
EOF
