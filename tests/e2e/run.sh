#!/usr/bin/env bash
# The hard-use campaigns over the built program: a real terminal (tmux),
# hostile worlds, faults (write failures, kills, runs at once) and fuzzing.
# Prints one summary line per campaign and exits non-zero on any failure.
#
#   tests/e2e/run.sh [BUILD_DIR]      (default: build)
#
# BUILD_DIR holds the normal build (BUILD_DIR/vorlan). The fuzz targets are
# built with clang++ in BUILD_DIR-fuzz and run as the fixed campaign (the
# corpus replayed, fixed seeds and run counts), so that two runs of one
# commit give one verdict.
#
#   tests/e2e/run.sh --installed
#
# runs the same campaigns, the fuzzing left out (it builds from the source),
# against the installed /usr/games/vorlan and /usr/bin/vorlan-map, as the
# Debian package's tests do (VORLAN_E2E_GAME and VORLAN_E2E_MAP name others).
# The faults' cases that need the test build (BUILD_DIR/vorlan_with_test_switches)
# are left out there, and from a build that has not made it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
installed=0
if [[ ${1:-} == --installed ]]; then
  installed=1
  export VORLAN_E2E_GAME=${VORLAN_E2E_GAME:-/usr/games/vorlan} VORLAN_E2E_MAP=${VORLAN_E2E_MAP:-/usr/bin/vorlan-map}
  for program in "$VORLAN_E2E_GAME" "$VORLAN_E2E_MAP"; do
    [[ -x $program ]] || { echo "not installed: $program"; exit 1; }
  done
  build=/nonexistent  # no build folder: the campaigns take the programs above
else
  build=${1:-build}
  [[ -d "$build" || ! -d "$repo/$build" ]] || build="$repo/$build"
  build=$(cd "$build" 2>/dev/null && pwd) || { echo "no build folder ${1:-build}"; exit 1; }
  if [[ ! -x "$build/vorlan" ]]; then
    echo "no built program in $build"
    exit 1
  fi
fi
python=$(command -v python3)
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off

status=0
campaign() {
  local out rc
  out=$("$@" 2> >(sed 's/^/  /' >&2))
  rc=$?
  [[ -n "$out" ]] && echo "$out" | tail -1
  (( rc == 0 )) || status=1
}

if command -v tmux >/dev/null; then
  campaign "$python" "$here/terminal_cases.py" "$build"
else
  echo "terminal: tmux not found"
  status=1
fi
campaign "$python" "$here/hostile_worlds.py" "$build"
campaign "$python" "$here/hostile_map.py" "$build"
campaign "$python" "$here/faults.py" "$build"
((installed)) || campaign bash "$repo/fuzz/run.sh" "$build-fuzz"
exit $status
