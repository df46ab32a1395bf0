#!/usr/bin/env bash
# The house checks of scripts/: each fails on a planted violation and passes
# on a tree that keeps the rules. Runs the scripts on small trees of its own.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/housechecks.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
expect() { # expect 0|1 NAME COMMAND...
  local want=$1 name=$2; shift 2
  local got=0
  "$@" >"$work/out" 2>&1 || got=1
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name (exit $got, wanted $want)"; sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  else
    echo "PASS: $name"; passes=$((passes + 1))
  fi
}

# A tree of our own with the include check and an empty exception list.
tree() {
  rm -rf "$work/t"; mkdir -p "$work/t/scripts" "$work/t/src"
  cp "$here/scripts/check-includes" "$work/t/scripts/"
  : >"$work/t/scripts/include-exceptions.txt"
}
put() { mkdir -p "$(dirname "$work/t/src/$1")"; printf '%s\n' "$2" >"$work/t/src/$1"; }

tree; put api/call.cpp '#include "widgets/button.h"'; put widgets/button.h '#include "core/x.h"'
expect 0 "includes: down the floors" "$work/t/scripts/check-includes"
tree; put widgets/button.cpp '#include "api/call.h"'
expect 1 "includes: planted upward include" "$work/t/scripts/check-includes"
tree; put core/globals.cpp '#include "mainwindow/mainwindow.h"'; put core/globals_x.cpp '#include "settings/s.h"'
expect 0 "includes: the hub may include what it owns" "$work/t/scripts/check-includes"
tree; put core/options.cpp '#include "entities/user.h"'
expect 1 "includes: a hub neighbour may not" "$work/t/scripts/check-includes"
tree; put capture_frame/drawer/commands/c.cpp '#include "comments/view.h"'
expect 0 "includes: one floor shared by two folders" "$work/t/scripts/check-includes"
tree; put newroom/a.cpp '#include "core/x.h"'
expect 1 "includes: a folder without a floor" "$work/t/scripts/check-includes"
tree; put widgets/b.cpp '#include "api/call.h"'; echo "widgets/b.cpp api/call.h" >"$work/t/scripts/include-exceptions.txt"
expect 0 "includes: a listed exception" "$work/t/scripts/check-includes"
tree; echo "widgets/b.cpp api/call.h" >"$work/t/scripts/include-exceptions.txt"
expect 1 "includes: a listed exception that is gone" "$work/t/scripts/check-includes"

# A repository of our own with the format check and the project's style.
repo() {
  rm -rf "$work/r"; mkdir -p "$work/r/scripts"
  cp "$here/scripts/check-format" "$work/r/scripts/"; cp "$here/.clang-format" "$work/r/"
  git -C "$work/r" init -q
}
repo; printf 'int f(int a)\n{\n    return a + 1;\n}\n' >"$work/r/f.cpp"; git -C "$work/r" add -A
expect 0 "format: a file in the style" "$work/r/scripts/check-format"
repo; printf 'int f(int a){return a+1;}\n' >"$work/r/f.cpp"; git -C "$work/r" add -A
expect 1 "format: planted violation" "$work/r/scripts/check-format"
printf 'int g( ){ }\n' >"$work/r/untracked.cpp"
expect 0 "format: --fix mends it" "$work/r/scripts/check-format" --fix
expect 0 "format: --fix leaves untracked files alone" grep -qx 'int g( ){ }' "$work/r/untracked.cpp"
expect 0 "format: and the tracked one keeps the style now" "$work/r/scripts/check-format"

# The real tree keeps both.
expect 0 "includes: this tree" "$here/scripts/check-includes"
expect 0 "format: this tree" "$here/scripts/check-format"

echo "house checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
