#!/usr/bin/env bash
# The starter world's walkthrough, played as the README's "Testing a world"
# shows: a fresh starter world, the commands of starter.walk piped in with
# the clock fixed, the transcript compared with starter.transcript.
#   run.sh VORLAN          compare (exit 1 and a diff on any change)
#   run.sh VORLAN --update write starter.transcript anew after a wanted change
set -euo pipefail
vorlan=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

mkdir "$top/starter"
(cd "$top/starter" && "$vorlan" /START </dev/null >/dev/null)

if [ "${2:-}" = --update ]; then
  (cd "$top/starter" && VORLAN_NOW="2026-12-24 09:30:00" "$vorlan" <"$here/starter.walk") >"$here/starter.transcript"
  exit 0
fi

# The README's line, for the world "starter" in the folder $top and the
# walkthrough beside this script:
cd "$top"
s=0
d=$here w=$(mktemp -d) && cp -R starter/. "$w" && (cd "$w" && VORLAN_NOW="2026-12-24 09:30:00" VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off "$vorlan" < "$d/starter.walk") | tee "$top/got" | diff -u --text "$d/starter.transcript" - || s=$?; rm -rf "$w"
if [ "$s" -ne 0 ]; then
  echo "the starter world no longer plays as starter.transcript shows (diff above)"
  exit 1
fi

# Each room of the starter world is shown and the run ended through Q.
for line in "You are in a large Room" "A Chandelier lamp" "You are in a bright blue room" \
  "You are standing in the clouds" "You are standing in the lake of fire"; do
  grep -q --text "$line" "$top/got" || { echo "the walkthrough never shows: $line"; exit 1; }
done

# A clock that is no date and time stops the run before it touches the world.
mkdir "$top/empty"
if (cd "$top/empty" && VORLAN_NOW="2026-12-24 25:00:00" "$vorlan" </dev/null >/dev/null 2>"$top/err"); then
  echo "an invalid VORLAN_NOW was accepted"; exit 1
else
  code=$?
fi
[ "$code" -eq 2 ] || { echo "an invalid VORLAN_NOW gave exit code $code, not 2"; exit 1; }
grep -q 'VORLAN_NOW' "$top/err" || { echo "no message names VORLAN_NOW"; exit 1; }
[ -z "$(ls -A "$top/empty")" ] || { echo "an invalid VORLAN_NOW wrote files"; exit 1; }
echo ok
