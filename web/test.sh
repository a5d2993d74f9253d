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
# The page in Chromium and Firefox, a file of cases by area, each case in a
# browser with nothing kept (web/tests/): playing (and the picture of the
# page), what the page keeps and its tabs, worlds in and out, its
# accessibility (and the phone's picture), Your worlds, the text view (and
# its phone picture), the Tests panel (Record, a recording broken and
# blessed, walkthroughs in zips); then the figures.
page=0
for t in test_web test_web_storage test_web_import test_web_access test_library \
  test_text_view test_tests_panel test_tests_panel_form test_web_figures; do
  extra=()
  case $t in
    test_web) extra=(--screenshot "$shot") ;;
    test_web_access) extra=(--phone-screenshot "$phone_shot") ;;
    test_text_view) extra=(--phone-screenshot "$text_shot") ;;
  esac
  /usr/bin/python3 "$root/web/$t.py" "$root/build-web/test-site" \
    --player-site "$root/build-web/site" "${vorlan[@]}" "${extra[@]}" || page=1
done
[ "$page" -eq 0 ]
# The studio (the Map view) in Chromium and Firefox, a file of cases by
# area; a picture of it for the README; then its figures: its share of the
# site, the time to draw a 5,000-room map, a rename there, 100 undos.
studio=0
for t in test_studio test_studio_edit test_studio_map test_studio_world; do
  extra=()
  [ "$t" = test_studio ] && extra=(--screenshot "$root/build-web/studio.png")
  node "$root/web/studio/$t.mjs" "$root/build-web/test-site" "${vorlan[@]}" "${extra[@]}" || studio=1
done
node "$root/web/studio/test_studio_figures.mjs" "$root/build-web/test-site" || studio=1
[ "$studio" -eq 0 ]
# Publishing in Chromium and Firefox: the studio's and the script's page,
# played from file:// and from a served site zip; the starter world's page
# in bytes and its time to the first prompt from file://.
node "$root/web/publish/test_make.mjs" "$root/build-web/test-site"
node "$root/web/publish/test_publish.mjs" "$root/build-web/test-site"
# What every disk promises, over the browser's disk and the page's storage.
node "$root/web/disk_contract/test_contract.mjs" "$root/build-web/test-site"
echo "web/test.sh: $(($(date +%s) - start)) s"
