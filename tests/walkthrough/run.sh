#!/usr/bin/env bash
# The starter world's walkthrough, played by vorlan-test as the README's
# "Testing a world" shows: a fresh starter world, the checks of starter.walk,
# and its whole transcript compared with starter.expected.
#   run.sh VORLAN VORLAN_TEST          compare (exit 1 and the first difference on any change)
#   run.sh VORLAN VORLAN_TEST --bless  write starter.expected anew after a wanted change
set -euo pipefail
vorlan=$(realpath "$1")
tester=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

mkdir "$top/starter"
(cd "$top/starter" && "$vorlan" /START </dev/null >/dev/null)

if [ "${3:-}" = --bless ]; then
  "$tester" --bless "$top/starter" "$here/starter.walk"
  exit 0
fi

cp -R "$top/starter" "$top/pristine"
s=0
"$tester" "$top/starter" "$here/starter.walk" >"$top/out" || s=$?
if [ "$s" -ne 0 ]; then
  cat "$top/out"
  echo "the starter world no longer plays as starter.walk and starter.expected say (above)"
  exit 1
fi
[ "$(cat "$top/out")" = $'ok starter\n1 passed, 0 failed' ] || { cat "$top/out"; exit 1; }
diff -r "$top/starter" "$top/pristine" >/dev/null || { echo "vorlan-test changed the world"; exit 1; }

# Each room of the starter world is shown, and the transcript is the one
# compared.
"$tester" --transcript "$top/starter" "$here/starter.walk" >"$top/got"
for line in "You are in a large Room" "A Chandelier lamp" "You are in a bright blue room" \
  "You are standing in the clouds" "You are standing in the lake of fire" "> Q"; do
  grep -q --text "$line" "$top/got" || { echo "the walkthrough never shows: $line"; exit 1; }
done
head -n -2 "$top/got" | cmp -s - "$here/starter.expected" ||
  { echo "--transcript does not print what starter.expected holds"; exit 1; }

# A room that changes where no check looks fails at the input that shows it.
sed -i 's/white ceiling/grey ceiling/' "$top/starter/Kitchen"
if "$tester" "$top/starter" "$here/starter.walk" >"$top/out"; then
  echo "a changed kitchen still compares the same"; exit 1
fi
grep -q '^  line [0-9]*: > E$' "$top/out" && grep -q '^  + You are in a bright blue room with a grey ceiling' "$top/out" ||
  { cat "$top/out"; echo "the changed kitchen is not shown at its input"; exit 1; }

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
