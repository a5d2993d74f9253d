#!/usr/bin/env bash
# Draws docs/first-screen.png: the first screen of the starter world, as an
# 80 by 25 terminal (tmux) shows it after the README's play line, rendered by
# headless Chromium.
#   docs/first-screen.sh BUILD/vorlan [OUT.png]
set -euo pipefail
vorlan=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath -m "${2:-$here/first-screen.png}")
browser=$(command -v chromium || command -v chromium-browser) || { echo "needs chromium"; exit 1; }
top=$(mktemp -d)
session=vorlan-shot-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$top"' EXIT

mkdir "$top/world"
(cd "$top/world" && "$vorlan" </dev/null >/dev/null)
tmux new-session -d -s "$session" -x 80 -y 25 -c "$top/world" \
  "env VORLAN_WAIT_SCALE=0 VORLAN_SOUND=off TERM=xterm-256color '$vorlan'"
for _ in $(seq 100); do
  tmux capture-pane -p -t "$session" | grep -q 'NSEWUDHQ ?: ' && break
  sleep 0.1
done
tmux capture-pane -p -t "$session" >"$top/screen.txt"
# Quit, so that the game's saves are done before its folder goes.
tmux send-keys -t "$session" q Enter
for _ in $(seq 100); do
  tmux has-session -t "$session" 2>/dev/null || break
  sleep 0.1
done
rows=$(wc -l <"$top/screen.txt")
[ "$rows" -eq 25 ] || { echo "captured $rows rows, not 25"; exit 1; }

{
  cat <<'EOF'
<!doctype html><meta charset="utf-8"><style>
body { margin: 0; background: #fff; }
.term { width: 722px; }
.term { display: inline-block; margin: 12px; padding: 10px 14px; background: #1e1e1e;
        color: #d8d8d8; border-radius: 6px; box-shadow: 0 2px 8px #0006; }
pre { margin: 0; font: 15px/1.25 "DejaVu Sans Mono", "Liberation Mono", monospace; }
.cursor { background: #d8d8d8; color: #1e1e1e; }
</style><div class="term"><pre>
EOF
  # The prompt line gets the cursor after it; the rest is text as shown.
  # tmux drops trailing blanks: each row is padded back to 80 columns.
  awk '{ printf "%-80s\n", $0 }' "$top/screen.txt" |
    sed -e 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g' \
      -e 's/^NSEWUDHQ ?: /NSEWUDHQ ?: <span class="cursor"> <\/span>/; s/<\/span> /<\/span>/' 
  echo '</pre></div>'
} >"$top/screen.html"

"$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
  --window-size=776,522 --screenshot="$out" "file://$top/screen.html" >/dev/null 2>&1
test -s "$out" || { echo "no picture written"; exit 1; }
echo "$out"
