#!/usr/bin/env bash
# Format and lint every C++ source file: clang-format must change nothing
# (.clang-format), clang-tidy must find nothing (.clang-tidy).
#   tools/lint.sh [BUILD_DIR]   BUILD_DIR (default build) gets a compile
#                               database if it has none.
# VORLAN_LINT_JOBS sets how many clang-tidy processes run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${VORLAN_LINT_JOBS:-$(nproc)}
format=$(command -v clang-format-14 || command -v clang-format)
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)

mapfile -t files < <(find src tests fuzz bench web tools -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
failed=0
echo "clang-format: ${#files[@]} files"
if ! "$format" --dry-run -Werror "${files[@]}"; then
  echo "clang-format: the files above need clang-format -i"
  failed=1
fi

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
# Every translation unit of the build that is ours: tests, the map, the
# benchmarks too (fuzz targets join when the build is made with clang).
root=$(pwd)
echo "clang-tidy: $(grep -c '"file"' "$build/compile_commands.json") translation units"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$tidy" -p "$build" -j "$jobs" -quiet "^$root/(src|tests|fuzz|bench|web)/" >"$log" 2>&1; then
  grep -E 'warning:|error:' "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy: findings above"
  failed=1
else
  echo "clang-tidy: no findings"
fi
exit "$failed"
