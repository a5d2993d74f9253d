#!/usr/bin/env bash
# Builds the web edition into build-web/site (or the folder given): the
# program compiled to WebAssembly with Emscripten, the page, and the pinned
# terminal and zip libraries, so that the folder works offline once loaded.
# Serve it with: cd build-web/site && python3 -m http.server
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="${1:-$root/build-web/site}"
jobs="${VORLAN_JOBS:-6}"
# Debian's emcc finds its JavaScript modules through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

(cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
emcmake cmake -S "$root/web" -B "$root/build-web/wasm" -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build "$root/build-web/wasm" -j"$jobs"

rm -rf "$site" && mkdir -p "$site"
cp "$root/build-web/wasm/vorlan_core.js" "$root/build-web/wasm/vorlan_core.wasm" "$site/"
cp "$root/web/index.html" "$root/web/style.css" "$root/web/vorlan.js" "$root/web/sw.js" "$site/"
# The studio: its module and its page parts.
cp "$root/build-web/wasm/vorlan_studio.js" "$root/build-web/wasm/vorlan_studio.wasm" "$site/"
mkdir -p "$site/studio"
cp "$root"/web/studio/*.js "$root"/web/studio/*.css "$site/studio/"
modules="$root/web/node_modules"
cp "$modules/@xterm/xterm/lib/xterm.js" "$modules/@xterm/xterm/css/xterm.css" "$site/"
cp "$modules/fflate/umd/index.js" "$site/fflate.js"
# Their licences ask that their notices go with them.
cp "$modules/@xterm/xterm/LICENSE" "$site/xterm.LICENSE"
cp "$modules/fflate/LICENSE" "$site/fflate.LICENSE"
echo "site: $site"
