# Shared by the scripts: paths and the configure-and-build step.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=1

# configure_and_build BUILD_DIR [cmake options...]
# Builds every target, or only those named in TAVO_BUILD_TARGETS.
configure_and_build() {
  local dir=$1; shift
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache "$@" >/dev/null
  # Automoc misses headers added after its last run: when the set of source
  # files changed, make every autogen step run again.
  local list="$dir/.source-list"
  local now
  now=$(cd "$here" && git ls-files -co --exclude-standard -- '*.h' '*.cpp' | sort | md5sum)
  if [ ! -f "$list" ] || [ "$(cat "$list")" != "$now" ]; then
    find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
    echo "$now" >"$list"
  fi
  # shellcheck disable=SC2086
  # -l: start no new compiler while the load is at the processor count, so
  # that several builds on one machine share it instead of running out of
  # memory.
  cmake --build "$dir" -j "$jobs" ${TAVO_BUILD_TARGETS:+--target $TAVO_BUILD_TARGETS} -- -l "$jobs"
}
