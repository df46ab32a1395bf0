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
repo; printf 'int f(int a){return a+1;}\n' >"$work/r/f.cpp"
for n in a z; do printf 'int %s(int a)\n{\n    return a + 1;\n}\n' "$n" >"$work/r/$n.cpp"; done
git -C "$work/r" add -A
expect 1 "format: planted violation" "$work/r/scripts/check-format"
named() { # the files the check names, beside files in the style
  { "$work/r/scripts/check-format" 2>&1 || true; } | sed -n 's/^  //p' >"$work/named"
  [ "$(cat "$work/named")" = f.cpp ]
}
expect 0 "format: only the file that differs is named" named
printf 'int g( ){ }\n' >"$work/r/untracked.cpp"
expect 0 "format: --fix mends it" "$work/r/scripts/check-format" --fix
expect 0 "format: --fix leaves untracked files alone" grep -qx 'int g( ){ }' "$work/r/untracked.cpp"
expect 0 "format: and the tracked one keeps the style now" "$work/r/scripts/check-format"

# The statics check on object files of our own: a tree with the check, an
# exception list, one source and its object where the core's build puts it.
statics() { # statics SOURCE [EXCEPTIONS [OBJECT_DIR]]
  rm -rf "$work/s"; mkdir -p "$work/s/scripts" "$work/s/src/core"
  cp "$here/scripts/check-statics" "$work/s/scripts/"
  printf '%s\n' "${2:-}" >"$work/s/scripts/statics-exceptions.txt"
  printf '%s\n' "$1" >"$work/s/src/core/x.cpp"
  local dir="$work/s/b/${3:-src/CMakeFiles/tavo_core.dir}/core"
  mkdir -p "$dir"
  # shellcheck disable=SC2046
  g++ -std=c++17 -g -O0 -fPIC $(pkg-config --cflags Qt5Core) -c "$work/s/src/core/x.cpp" \
      -o "$dir/x.cpp.o"
}
check_statics() { "$work/s/scripts/check-statics" "$work/s/b"; }
constants='#include <string>
namespace { const int k = 3; const char *const names[] = {"a", "b"}; const std::string text = "x"; }
struct Shape { virtual ~Shape(); static const std::string name; };
Shape::~Shape() {}
const std::string Shape::name = "shape";
int f() { static const int t = k + int(text.size()); static const char *const *const n = names; return t + n[1][0]; }'
statics "$constants"
expect 0 "statics: constants, vtables and guards pass" check_statics
statics "$constants"$'\n''namespace { int counter; } int g() { return ++counter; }'
expect 1 "statics: planted namespace-scope counter" check_statics
statics 'int g() { static int calls = 0; return ++calls; }'
expect 1 "statics: planted function-local static" check_statics
statics 'struct T { int n = 0; }; T &t() { static T *const one = new T; return *one; }'
expect 1 "statics: planted const pointer to a mutable object" check_statics
statics '#include <memory>
struct T { int n = 0; }; const std::shared_ptr<T> &t() { static const std::shared_ptr<T> one = std::make_shared<T>(); return one; }'
expect 1 "statics: planted const smart pointer to a mutable object" check_statics
statics 'struct S { static int total; }; int S::total = 0;'
expect 1 "statics: planted class-static member" check_statics
statics 'thread_local int depth = 0; int g() { return ++depth; }'
expect 1 "statics: planted thread-local" check_statics
statics '#include <QGlobalStatic>
Q_GLOBAL_STATIC(int, shared) int g() { return ++*shared; }'
expect 1 "statics: planted Q_GLOBAL_STATIC" check_statics
statics 'int g() { static int calls = 0; return ++calls; }' 'src/core/x.cpp g()::calls'
expect 0 "statics: a listed exception" check_statics
statics 'int g() { static int calls = 0; return ++calls; }' 'src/core/x.cpp *'
expect 0 "statics: a whole file listed" check_statics
statics "$constants" 'src/core/x.cpp g()::calls'
expect 1 "statics: a listed exception that is gone" check_statics
statics 'namespace { int counter; } int g() { return ++counter; }' '' tests/CMakeFiles/tst_x.dir
expect 0 "statics: objects of the tests are not looked at" check_statics

# The real tree keeps both.
expect 0 "includes: this tree" "$here/scripts/check-includes"
expect 0 "format: this tree" "$here/scripts/check-format"

echo "house checks: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
