#!/usr/bin/env bash
# README's "Testing a world", run as a reader would paste it: its walkthrough
# and its two lines taken from README.md as they stand, over the starter
# world the play line makes in `world`.
#   readme_recipe.sh VORLAN README.md
set -euo pipefail
vorlan=$(realpath "$1")
readme=$2
export VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off
unset VORLAN
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail() { echo "$*"; exit 1; }

# The section's indented blocks, one file each: the walkthrough, the line that
# records, the line that compares.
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
  fail "README's Testing a world no longer has exactly three blocks: a walkthrough and two lines"
record=$(cat "$top/block2") compare=$(cat "$top/block3")
[[ $record == *"> world.transcript"* ]] || fail "the second block does not record world.transcript"
[[ $compare == *"diff -u"* ]] || fail "the third block does not compare"

cd "$top"
mkdir world
(cd world && "$vorlan" </dev/null >/dev/null)
cp block1 world.walk
cp -R world pristine

# Without vorlan on PATH and without VORLAN, the line says what is missing
# and leaves no transcript behind.
bare=/usr/bin:/bin
if PATH=$bare command -v vorlan >/dev/null; then fail "a vorlan on $bare: this check needs a PATH without it"; fi
if PATH=$bare bash -c "$record" >out 2>err; then fail "recording without vorlan succeeded"; fi
grep -q 'vorlan' err || fail "recording without vorlan says nothing of vorlan: $(cat err)"
[ ! -e world.transcript ] || fail "recording without vorlan left a transcript"

# VORLAN names a build; and vorlan on PATH works alike.
VORLAN=$vorlan PATH=$bare bash -c "$record" || fail "recording with VORLAN set failed"
with_var=$(cat world.transcript)
mkdir bin && ln -s "$vorlan" bin/vorlan
PATH=$top/bin:$bare bash -c "$record" || fail "recording with vorlan on PATH failed"
[ "$(cat world.transcript)" = "$with_var" ] || fail "VORLAN and PATH give different transcripts"
diff -r world pristine >/dev/null || fail "recording changed the world folder itself"

# Every answer reaches the prompt it was written for: the walk quits through
# Q in the dining room, and both key waits got their empty line.
t=world.transcript
for text in "A Chandelier lamp hangs" "TAKE WHAT ?: " "You can't take that." "You find nothing to read! "; do
  grep -qF --text "$text" $t || fail "the walkthrough never shows: $text"
done
[ "$(grep -o --text 'NSEWUDHQ ?: ' $t | wc -l)" -eq 4 ] || fail "the walk does not meet four prompts"
[ "$(grep -c --text 'You can.t go' $t)" -eq 0 ] || fail "a step of the walk went astray"
# Ended through Q: the copy's settings were saved. Played once more in a copy
# kept this time, the run must write the dining room as the start.
cp -R world kept
(cd kept && "$vorlan" <../world.walk >/dev/null)
[ "$(sed -n 2p kept/Vorlan.cfg)" = $'diningrm\r' ] || fail "the walk does not quit in the dining room"

# The comparing line: quiet while the world plays the same, a diff and a
# failure once it does not.
out=$(PATH=$top/bin:$bare bash -c "$compare") || fail "the unchanged world compares different: $out"
[ -z "$out" ] || fail "the unchanged world prints: $out"
sed -i 's/A Chandelier lamp/A brass lamp/' world/DiningRm
if out=$(PATH=$top/bin:$bare bash -c "$compare"); then fail "a changed room compares the same"; fi
grep -q '^+A brass lamp' <<<"$out" || fail "the difference does not show the changed line: $out"
echo ok
