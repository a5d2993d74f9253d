#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, seeded from fuzz/corpus, and
# fails on any finding. Prints one line: targets, runs, crashes.
#
#   fuzz/run.sh FUZZ_BUILD_DIR [SECONDS_IN_ALL]
#
# FUZZ_BUILD_DIR is configured with clang++ (the fuzz_all target); it is
# configured and built here when it does not hold the targets yet.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${1:?fuzz build folder}
total=${2:-60}

if [[ ! -x "$build/fuzz/play_fuzz" ]]; then
  if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ not found (packages clang and libclang-rt-14-dev)"
    exit 1
  fi
  CXX=clang++ cmake -S "$repo" -B "$build" -DVORLAN_TESTS=OFF >/dev/null || exit 1
fi
# The targets are cheap to bring up to date, and stale ones would test old code.
if ! cmake --build "$build" -j"$(nproc)" --target fuzz_all >"$build/fuzz-build.log" 2>&1; then
  tail -30 "$build/fuzz-build.log"
  echo "fuzz: the targets do not build"
  exit 1
fi

# The play loop is the slowest and widest target: it gets half the time.
declare -A share=([room_file]=1 [settings]=1 [items]=1 [play]=3)
parts=6
# Everything a run leaves, a crashed one too, goes into one folder removed at
# the end; in memory where possible, since the program syncs every write.
base=${TMPDIR:-/tmp}
[[ -z "${TMPDIR:-}" && -w /dev/shm ]] && base=/dev/shm
work=$(mktemp -d "$base/vorlan-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
runs=0 crashes=0 targets=0
for name in room_file settings items play; do
  seconds=$(( total * share[$name] / parts ))
  (( seconds < 1 )) && seconds=1
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  dict=()
  [[ -f "$here/$name.dict" ]] && dict=(-dict="$here/$name.dict")
  log="$work/$name/log"
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 \
    "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=2048 -timeout=10 \
    -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$work/$name/found/" "${dict[@]}" \
    "$work/$name/corpus" "$here/corpus/$name" >"$log" 2>&1
  rc=$?
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=$(( runs + ${n:-0} ))
  targets=$(( targets + 1 ))
  found=$(find "$work/$name/found" -type f | wc -l)
  if (( rc != 0 || found > 0 )); then
    crashes=$(( crashes + (found > 0 ? found : 1) ))
    echo "finding in $name (exit $rc):" >&2
    grep -E "ERROR|check failed|SUMMARY|Base64|room file" "$log" | head -20 >&2
    for f in "$work/$name/found"/*; do
      [[ -f "$f" ]] || continue
      keep="$build/fuzz-findings"
      mkdir -p "$keep"
      cp "$f" "$keep/${name}-$(basename "$f")"
      echo "kept as $keep/${name}-$(basename "$f"): add it to fuzz/corpus/$name once mended" >&2
    done
  fi
done

if (( runs >= 1000000 )); then
  shown=$(awk -v r="$runs" 'BEGIN { printf "%.1fM", r / 1000000 }')
elif (( runs >= 1000 )); then
  shown=$(awk -v r="$runs" 'BEGIN { printf "%.1fk", r / 1000 }')
else
  shown=$runs
fi
echo "fuzz: $targets targets, $shown runs, $crashes crashes"
(( crashes == 0 ))
