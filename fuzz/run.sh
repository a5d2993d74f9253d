#!/usr/bin/env bash
# Runs the fuzz targets and fails on any finding. Prints one line at the end:
# targets, corpus files replayed, runs, crashes.
#
#   fuzz/run.sh [FUZZ_BUILD_DIR]                    the fixed campaign (CI)
#   fuzz/run.sh [FUZZ_BUILD_DIR] --explore SECONDS  random seeds, for SECONDS
#
# The fixed campaign replays every file of fuzz/corpus, then runs each target
# with a fixed seed and a fixed number of runs, so that its verdict on one
# commit does not change from one run to the next. --explore looks further,
# with a new seed each time; what it finds is kept under
# FUZZ_BUILD_DIR/fuzz-findings, to be added to fuzz/corpus once mended.
#
# VORLAN_FUZZ_SHOW_END=1 prints each target's last status line, to hold two
# runs against each other.
#
# FUZZ_BUILD_DIR (default: build-fuzz in the repository) is configured with
# clang++ (the fuzz_all target); it is configured and built here when it does
# not hold the targets yet.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

build="" explore=0
while (( $# )); do
  case $1 in
    --explore)
      explore=${2:-}
      if ! [[ $explore =~ ^[0-9]+$ ]] || (( explore < 1 )); then
        echo "fuzz: --explore wants a number of seconds"
        exit 2
      fi
      shift 2
      ;;
    -*)
      echo "usage: fuzz/run.sh [FUZZ_BUILD_DIR] [--explore SECONDS]"
      exit 2
      ;;
    *)
      build=$1
      shift
      ;;
  esac
done
build=${build:-$repo/build-fuzz}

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

targets=(room_file settings items play)
# Runs of the fixed campaign: about a minute for each of its two lanes (the
# play loop alone, the three readers one after the other) on one core.
declare -A fixed_runs=([room_file]=150000 [settings]=150000 [items]=150000 [play]=15000)
declare -A seed=([room_file]=11 [settings]=12 [items]=13 [play]=14)
# The play loop compares folder stamps, which follow the clock, and names
# holding process ids: mutations taken from its comparisons would differ
# from run to run.
declare -A fixed_flags=([room_file]="" [settings]="" [items]="" [play]="-use_cmp=0 -use_memmem=0")

# libFuzzer's choices follow the seed, but also the addresses it sees (the
# stack, the heap); without address randomisation they repeat exactly.
pin=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  pin=(setarch "$(uname -m)" -R)
elif (( ! explore )); then
  echo "fuzz: address randomisation cannot be turned off here; runs may differ slightly" >&2
fi

# Everything a run leaves, a crashed one too, goes into one folder removed at
# the end; in memory where possible, since the program syncs every write.
base=${TMPDIR:-/tmp}
[[ -z "${TMPDIR:-}" && -w /dev/shm ]] && base=/dev/shm
work=$(mktemp -d "$base/vorlan-fuzz-run-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work"
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16
# Memory handed back to the system on a timer would move later allocations.
(( explore )) || ASAN_OPTIONS+=:allocator_release_to_os_interval_ms=-1

# One target: the replay of its corpus, then the mutations. Leaves the number
# of runs and findings in $work/NAME/result.
fuzz_one() {
  local name=$1 dict=() rc found runs replayed
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/found"
  [[ -f "$here/$name.dict" ]] && dict=(-dict="$here/$name.dict")
  local exe="$build/fuzz/${name}_fuzz"
  local common=(-timeout=30 -rss_limit_mb=1024 -artifact_prefix="$dir/found/")

  local files=("$here/corpus/$name"/*)
  [[ -e "${files[0]}" ]] || files=()
  replayed=${#files[@]}
  rc=0
  if (( replayed )); then
    "${pin[@]}" "$exe" "${common[@]}" "${files[@]}" >"$dir/replay.log" 2>&1 || rc=$?
  fi

  if (( rc == 0 )); then
    local budget
    if (( explore )); then
      # The play loop is the slowest and widest target: it has the whole time
      # in its lane, the three readers a third each in theirs.
      local seconds=$explore
      [[ $name != play ]] && seconds=$(( explore / 3 > 0 ? explore / 3 : 1 ))
      budget=(-max_total_time="$seconds")
    else
      # Nothing that follows the clock: no reloads of the corpus folder, no
      # purges of the allocator every second.
      budget=(-seed="${seed[$name]}" -runs="${fixed_runs[$name]}" -reload=0
        -purge_allocator_interval=-1 ${fixed_flags[$name]})
    fi
    "${pin[@]}" "$exe" "${budget[@]}" "${common[@]}" -max_len=2048 -print_final_stats=1 \
      "${dict[@]}" "$dir/corpus" "$here/corpus/$name" >"$dir/log" 2>&1
    rc=$?
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" 2>/dev/null | tail -1)
  [[ -n ${VORLAN_FUZZ_SHOW_END:-} ]] && grep -E "DONE" "$dir/log" | sed "s/^/$name /" >&2
  found=$(find "$dir/found" -type f | wc -l)
  echo "$replayed ${runs:-0} $rc $found" >"$dir/result"
}

lane() {
  for name in "$@"; do fuzz_one "$name"; done
}
lane play &
lane room_file settings items &
wait

runs=0 crashes=0 replayed=0
for name in "${targets[@]}"; do
  read -r files n rc found <"$work/$name/result"
  replayed=$(( replayed + files ))
  runs=$(( runs + n ))
  if (( rc != 0 || found > 0 )); then
    crashes=$(( crashes + (found > 0 ? found : 1) ))
    echo "finding in $name (exit $rc):" >&2
    cat "$work/$name/replay.log" "$work/$name/log" 2>/dev/null |
      grep -E "ERROR|check failed|SUMMARY|Base64|room file|Running:" | head -20 >&2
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
mode="fixed seeds"
(( explore )) && mode="explored ${explore} s"
echo "fuzz ($mode): ${#targets[@]} targets, $replayed corpus files replayed, $shown runs, $crashes crashes"
(( crashes == 0 ))
