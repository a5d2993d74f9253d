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
# The studio (the Map view) in Chromium and Firefox, its share of the site
# and the time to draw a 5,000-room map; a picture of it for the README.
"$root/web/build.sh" --test "$root/build-web/site-test" >/dev/null
node "$root/web/studio/test_studio.mjs" "$root/build-web/site-test" --screenshot "$root/build-web/studio.png"
echo "web/test.sh: $(($(date +%s) - start)) s"
