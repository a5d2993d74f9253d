#!/usr/bin/env bash
# Draws the README's map pictures with the built vorlan and vorlan-map:
# docs/starter-map.png (the starter world, as a first run writes it) and
# docs/grid-map.png (a 4 by 4 grid world). Needs Graphviz.
#
#   tools/map_pictures.sh [BUILD_DIR]      (default: build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off VORLAN_NOW="2026-12-24 09:30:00"

mkdir "$work/starter"
"$build/vorlan" -C "$work/starter" </dev/null >/dev/null
"$build/vorlan-map" "$work/starter" >"$repo/docs/starter-map.dot"
"$build/vorlan-map" --svg "$work/starter-map.png" "$work/starter" >/dev/null

# Rooms R<row><column>, row 1 at the top: north and south, east and west
# exits both ways; the start at the top left.
mkdir "$work/grid"
size=4
for ((r = 1; r <= size; r++)); do
  for ((c = 1; c <= size; c++)); do
    north="" south="" east="" west=""
    ((r > 1)) && north="R$((r - 1))$c"
    ((r < size)) && south="R$((r + 1))$c"
    ((c < size)) && east="R$r$((c + 1))"
    ((c > 1)) && west="R$r$((c - 1))"
    printf '%s\r\n' "Room $r,$c" "A square of the grid." "" "" "" \
      "$north" "$south" "$east" "$west" "" "" "" >"$work/grid/R$r$c"
  done
done
printf '1\r\nR11\r\n' >"$work/grid/Vorlan.cfg"
"$build/vorlan-map" --svg "$work/grid-map.png" "$work/grid" >/dev/null

cp "$work/starter-map.png" "$work/grid-map.png" "$repo/docs/"
echo "wrote docs/starter-map.png, docs/starter-map.dot and docs/grid-map.png"
