#!/usr/bin/env bash
# Builds the web edition and runs its tests in headless Chromium: prints the
# figures and saves a screenshot (build-web/web.png, or the path given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shot="${1:-$root/build-web/web.png}"
start=$(date +%s)
"$root/web/build.sh" "$root/build-web/site"
vorlan=()
[ -x "$root/build/vorlan" ] && vorlan=(--vorlan "$root/build/vorlan")
/usr/bin/python3 "$root/web/test_web.py" "$root/build-web/site" "${vorlan[@]}" --screenshot "$shot"
echo "web/test.sh: $(($(date +%s) - start)) s"
