#!/usr/bin/env bash
# Builds the web edition into build-web/site (or the folder given): the
# program compiled to WebAssembly with Emscripten, the page's modules, the
# manual as a page, and the pinned terminal and zip libraries, so that the
# folder works offline once loaded. With --test the site also has the
# browser tests' hook (src/test_hook.js); a site for players never does.
# Serve it with: cd build-web/site && python3 -m http.server
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
test_build=false
if [ "${1:-}" = --test ]; then
  test_build=true
  shift
fi
site="${1:-$root/build-web/site}"
jobs="${VORLAN_JOBS:-5}"
# Debian's emcc finds its JavaScript modules through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# npm ci only when the lock file changed since the last install.
lock_sum=$(sha256sum "$root/web/package-lock.json" | cut -d' ' -f1)
if [ "$(cat "$root/web/node_modules/.vorlan-lock" 2>/dev/null)" != "$lock_sum" ]; then
  (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  echo "$lock_sum" >"$root/web/node_modules/.vorlan-lock"
fi
emcmake cmake -S "$root/web" -B "$root/build-web/wasm" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$root/build-web/wasm" -j"$jobs"

rm -rf "$site" && mkdir -p "$site/src"
cp "$root/build-web/wasm/vorlan_core.js" "$root/build-web/wasm/vorlan_core.wasm" "$site/"
cp "$root/web/index.html" "$root/web/style.css" "$site/"
for f in "$root"/web/src/*.js; do
  [ "$(basename "$f")" = test_hook.js ] && ! $test_build && continue
  cp "$f" "$site/src/"
done
echo "export const TEST_BUILD = $test_build;" >"$site/src/build.js"
# The studio (the Map view): its WebAssembly module and its page parts.
mkdir -p "$site/studio"
cp "$root/build-web/wasm/vorlan_studio.js" "$root/build-web/wasm/vorlan_studio.wasm" "$site/"
cp "$root"/web/studio/*.js "$root"/web/studio/*.css "$site/studio/"
# Publishing (publish/): the studio's dialogue and the page's maker, and the
# published page's player bundled into one script, as a page opened from a
# disk takes no modules.
mkdir -p "$site/publish"
cp "$root/web/publish/make.js" "$root/web/publish/publish.js" "$site/publish/"
# The test site also runs the Disk contract over the browser's disk.
if $test_build; then
  mkdir -p "$site/disk_contract"
  cp "$root/build-web/wasm/vorlan_disk_contract.js" "$root/build-web/wasm/vorlan_disk_contract.wasm" "$site/"
  cp "$root"/web/disk_contract/index.html "$root"/web/disk_contract/contract.js "$site/disk_contract/"
fi
# The studio's Tests panel: vorlan-test's runner and the panel.
mkdir -p "$site/tests_panel"
cp "$root/build-web/wasm/vorlan_tests_panel.js" "$root/build-web/wasm/vorlan_tests_panel.wasm" "$site/"
cp "$root"/web/tests_panel/*.js "$root"/web/tests_panel/*.css "$site/tests_panel/"
# The code page 437 table, from the program's own.
c++ -std=c++20 -O1 -I"$root/src" "$root/web/cp437_table.cpp" "$root/src/console/cp437.cpp" \
  -o "$root/build-web/cp437_table"
"$root/build-web/cp437_table" >"$site/src/cp437.js"
# The room layout, the kept names and the error codes, from the program's headers.
c++ -std=c++20 -O1 -I"$root/src" "$root/web/rules_table.cpp" -o "$root/build-web/rules_table"
"$root/build-web/rules_table" >"$site/src/rules.js"
# The manual page, as a page of the site.
{
  printf '<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
  printf '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
  printf '<title>The Vorlan manual</title>\n<link rel="icon" href="data:,">\n<link rel="stylesheet" href="style.css">\n</head>\n<body>\n'
  printf '<p><a href="./">Back to the game</a></p>\n<main class="manual">\n'
  mandoc -Thtml -Ofragment "$root/man/vorlan.6"
  printf '</main>\n</body>\n</html>\n'
} >"$site/manual.html"
modules="$root/web/node_modules"
cp "$modules/@xterm/xterm/lib/xterm.js" "$modules/@xterm/xterm/css/xterm.css" "$site/"
cp "$modules/fflate/umd/index.js" "$site/fflate.js"
# The terminal's font (style.css: Vorlan Mono): DejaVu Sans Mono from Debian's
# fonts-dejavu-core, cut down to the characters of code page 437 (fonttools).
node -e 'import(require("url").pathToFileURL(process.argv[1]))
  .then((m) => process.stdout.write(m.CP437.join("")))' "$site/src/cp437.js" >"$root/build-web/cp437.txt"
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf --text-file="$root/build-web/cp437.txt" \
  --flavor=woff --output-file="$site/DejaVuSansMono.woff" 2>/dev/null
# Their licences ask that their notices go with them.
cp "$modules/@xterm/xterm/LICENSE" "$site/xterm.LICENSE"
cp "$modules/fflate/LICENSE" "$site/fflate.LICENSE"
cp /usr/share/doc/fonts-dejavu-core/copyright "$site/DejaVuSansMono.LICENSE"
# The published page's player from the site's own modules (cp437.js is
# written above), as one script.
cp "$root/web/publish/player.js" "$site/publish/player-src.js"
"$modules/.bin/esbuild" "$site/publish/player-src.js" --bundle --format=iife --minify \
  --outfile="$site/publish/player.js" --log-level=warning
rm "$site/publish/player-src.js"
{
  printf 'xterm.js\n\n' && cat "$modules/@xterm/xterm/LICENSE"
  printf '\nfflate\n\n' && cat "$modules/fflate/LICENSE"
  printf '\nDejaVu Sans Mono (the terminal'"'"'s font)\n\n' && cat /usr/share/doc/fonts-dejavu-core/copyright
} >"$site/publish/notices.txt"
# The service worker: this version's number (from the files it keeps) and
# the list of them.
shell=$(cd "$site" && find . -type f ! -name '*.LICENSE' | sed 's|^\./||' | sort)
version=$(cd "$site" && sha256sum $shell | sha256sum | cut -c1-12)
list=$(printf "'./'"; for f in $shell; do printf ", '%s'" "$f"; done)
sed -e "s|@VERSION@|$version|" -e "s|\['@SITE@'\]|[$list]|" "$root/web/sw.js" >"$site/sw.js"
echo "site: $site (version $version)"
