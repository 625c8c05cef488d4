#!/usr/bin/env bash
# A build tree configured afresh, with nothing but the defaults, compiles the application's floors and its test
# programs with precompiled Qt and standard headers: every batch of their sources names a precompiled header in
# its compile command (the entry point and the crash helper program are compiled without one).
# usage: precompiled_headers_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source_dir=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
if ! "$cmake" -S "$source_dir" -B "$tree" -G Ninja >"$tree/configure.log" 2>&1; then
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
