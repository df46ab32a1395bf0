# Shared by the scripts: paths and the configure-and-build step.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# TAVO_JOBS: how many compilers and tests run at once (default: every core).
jobs=${TAVO_JOBS:-$(nproc)}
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
  cmake --build "$dir" -j "$jobs" ${TAVO_BUILD_TARGETS:+--target $TAVO_BUILD_TARGETS}
}

# start_session_bus STATE_DIR: a private D-Bus session bus, exported in
# DBUS_SESSION_BUS_ADDRESS; its pid goes into the caller's pids array.
start_session_bus() {
  local state=$1
  dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
    4>"$state/bus" 5>"$state/buspid"
  pids+=("$(cat "$state/buspid")")
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(cat "$state/bus")
}

# start_secret_store STATE_DIR: an unlocked secret store on the session bus,
# with keyrings in a folder of its own (no password prompt); waits until it
# owns its bus name.
start_secret_store() {
  local state=$1
  mkdir -p "$state/keyring/data"
  printf '\n' | HOME="$state/keyring" XDG_DATA_HOME="$state/keyring/data" \
    gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$state/keyring.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q 'boolean true' && return 0
    sleep 0.1
  done
  echo "the secret store did not start:" >&2
  cat "$state/keyring.log" >&2
}
