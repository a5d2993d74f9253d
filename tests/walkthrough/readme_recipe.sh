#!/usr/bin/env bash
# README's "Testing a world", run as a reader would paste it: its
# walkthrough saved as world/Tests/dining.walk in the starter world that the
# play line makes in `world`, and its two lines taken from README.md as they
# stand, with vorlan-test on PATH.
#   readme_recipe.sh VORLAN VORLAN_TEST README.md
set -euo pipefail
vorlan=$(realpath "$1")
tester=$(realpath "$2")
readme=$3
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off
unset VORLAN
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail() { echo "$*"; exit 1; }

# The section's indented blocks, one file each: the line that plays, the
# walkthrough, the line that blesses.
awk -v out="$top/block" '
  /^## / { inside = ($0 == "## Testing a world") }
  !inside { next }
  /^    / { if (!open) { n++; open = 1; blank = 0 }
            for (; blank > 0; blank--) print "" > (out n)
            print substr($0, 5) > (out n); next }
  /^$/ { if (open) blank++; next }
  { open = 0 }
' "$readme"
[ -f "$top/block3" ] && [ ! -f "$top/block4" ] ||
  fail "README's Testing a world no longer has exactly three blocks: a line, a walkthrough, a line"
play=$(cat "$top/block1") bless=$(cat "$top/block3")
[[ $play == "vorlan-test world" ]] || fail "the first block does not play the world's tests: $play"
[[ $bless == *"--bless"* && $bless == *world* ]] || fail "the third block does not bless: $bless"

cd "$top"
mkdir world
(cd world && "$vorlan" </dev/null >/dev/null)
mkdir world/Tests
cp block2 world/Tests/dining.walk
cp -R world pristine
mkdir bin && ln -s "$tester" bin/vorlan-test
export PATH=$top/bin:/usr/bin:/bin

# The line plays the walkthrough, which passes, and the world stays as it was.
out=$(bash -c "$play") || fail "the README's walkthrough fails on the starter world: $out"
[ "$out" = $'ok dining\n1 passed, 0 failed' ] || fail "the line prints: $out"
diff -r world pristine >/dev/null || fail "playing changed the world folder"

# Every answer reaches the prompt it was written for: the walk meets four
# prompts and never goes astray.
t=$(vorlan-test --transcript world)
for text in "> N" "A Chandelier lamp hangs" "TAKE WHAT ?: " "You can't take that." "You find nothing to read! "; do
  grep -qF -- "$text" <<<"$t" || fail "the walkthrough never shows: $text"
done
[ "$(grep -o 'NSEWUDHQ ?: ' <<<"$t" | wc -l)" -eq 4 ] || fail "the walk does not meet four prompts"
[ "$(grep -c 'You can.t go' <<<"$t")" -eq 0 ] || fail "a step of the walk went astray"
# vorlan itself, given the same inputs, quits in the dining room, where the
# walkthrough's check says it does.
sed -n 's/^> \{0,1\}//p' world/Tests/dining.walk >inputs
cp -R world kept
(cd kept && "$vorlan" <../inputs >/dev/null)
[ "$(sed -n 2p kept/Vorlan.cfg)" = $'diningrm\r' ] || fail "the walk does not quit in the dining room"

# A walkthrough one key short fails at the input that went astray.
awk '/^>$/ && !done { done = 1; next } { print }' world/Tests/dining.walk >world/Tests/short.walk
if out=$(bash -c "$play"); then fail "a walkthrough one key short passes: $out"; fi
grep -q '^FAILED short$' <<<"$out" || fail "the short walkthrough is not named: $out"
grep -q '^1 passed, 1 failed$' <<<"$out" || fail "the verdicts are not counted: $out"
rm world/Tests/short.walk

# The blessing line stores the transcript; the unchanged world compares the
# same, a changed room that the checks do not see fails at its input.
out=$(bash -c "$bless") || fail "blessing failed: $out"
[ -f world/Tests/dining.expected ] || fail "blessing stored no world/Tests/dining.expected"
out=$(bash -c "$play") || fail "the unchanged world compares different: $out"
sed -i 's/plaid tablecloth/red tablecloth/' world/DiningRm
if out=$(bash -c "$play"); then fail "a changed room compares the same"; fi
grep -q '^  line 2: > N$' <<<"$out" || fail "the failure does not name the input: $out"
grep -q '^  + rectangular table, with a red tablecloth' <<<"$out" ||
  fail "the difference does not show the changed line: $out"
echo ok
