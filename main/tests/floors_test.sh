#!/usr/bin/env bash
# The floor check passes on this tree, and fails, naming the include, on a tree where a lower floor includes a
# header of a higher one (by its path and by its bare name, in quotes or in angle brackets) or where the core
# includes the application. Headers in angle brackets that are not the tree's own (Qt, the system) pass.
# usage: floors_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
check="$source_dir/scripts/check-floors"
python3 "$check" "$source_dir"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/main/Support" "$tree/main/Window" "$tree/core/src"
printf 'base: Support\nshell: Window\n' >"$tree/main/floors.txt"
echo '#pragma once' >"$tree/main/Window/Menu.hpp"
printf '#include "Support/Paths.hpp"\n#include <Support/Paths.hpp>\n' >"$tree/main/Window/Menu.cpp"
printf '#pragma once\n#include <QObject>\n#include <memory>\n#include <sys/stat.h>\n' >"$tree/main/Support/Paths.hpp"
python3 "$check" "$tree"  # downward only: passes

expect_failure() {  # FILE LINE EXPECTED
  printf '%s\n' "$2" >"$tree/$1"
  if output=$(python3 "$check" "$tree" 2>&1); then
    echo "an upward include in $1 passed the check"; exit 1
  fi
  grep -qF "$3" <<<"$output" || { echo "the check did not name '$3':"; echo "$output"; exit 1; }
  rm "$tree/$1"
}
expect_failure main/Support/Paths.cpp '#include "Window/Menu.hpp"' "main/Support/Paths.cpp:1 -> main/Window/Menu.hpp"
expect_failure main/Support/Bare.cpp '#include "Menu.hpp"' "main/Support/Bare.cpp:1 -> main/Window/Menu.hpp"
expect_failure core/src/reach.cpp '#include "Window/Menu.hpp"' "core/src/reach.cpp:1 -> main/Window/Menu.hpp"
expect_failure main/Support/Angled.cpp '#include <Window/Menu.hpp>' "main/Support/Angled.cpp:1 -> main/Window/Menu.hpp"
expect_failure main/Support/AngledBare.cpp '#include <Menu.hpp>' "main/Support/AngledBare.cpp:1 -> main/Window/Menu.hpp"
expect_failure core/src/angled.cpp '#  include <Window/Menu.hpp>' "core/src/angled.cpp:1 -> main/Window/Menu.hpp"
mkdir "$tree/main/Stray" && echo '#pragma once' >"$tree/main/Stray/Loose.hpp"
expect_failure main/Stray/Loose.cpp '' "main/Stray: a folder on no floor"
echo "floors hold"
