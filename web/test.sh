#!/usr/bin/env bash
# Builds the web edition (the players' site and the test site, which has the
# test hook), checks the page's JavaScript (web/lint.sh), and runs the
# browser tests in headless Chromium and Firefox ESR: prints the figures and
# saves screenshots (build-web/web.png, build-web/web-phone.png and
# build-web/web-text-phone.png, or the paths given).
#   web/test.sh [SHOT [PHONE_SHOT [TEXT_PHONE_SHOT]]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shot="${1:-$root/build-web/web.png}"
phone_shot="${2:-$root/build-web/web-phone.png}"
text_shot="${3:-$root/build-web/web-text-phone.png}"
start=$(date +%s)
"$root/web/build.sh" "$root/build-web/site"
"$root/web/build.sh" --test "$root/build-web/test-site"
bash "$root/web/lint.sh"
vorlan=()
[ -x "$root/build/vorlan" ] && vorlan=(--vorlan "$root/build/vorlan")
/usr/bin/python3 "$root/web/test_web.py" "$root/build-web/test-site" \
  --player-site "$root/build-web/site" "${vorlan[@]}" \
  --screenshot "$shot" --phone-screenshot "$phone_shot"
# The text view, the live region, the keyboard and the frames' lines; a
# picture of the text view on a phone.
/usr/bin/python3 "$root/web/test_text_view.py" "$root/build-web/test-site" \
  --phone-screenshot "$text_shot"
# The studio (the Map view) in Chromium and Firefox, its share of the site
# and the time to draw a 5,000-room map; a picture of it for the README.
node "$root/web/studio/test_studio.mjs" "$root/build-web/test-site" --screenshot "$root/build-web/studio.png"
echo "web/test.sh: $(($(date +%s) - start)) s"
