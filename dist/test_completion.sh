#!/usr/bin/env bash
# The bash completion of vorlan, vorlan-map and vorlan-test as bash calls it: each case
# is a command line typed up to the cursor and the words offered. The
# current folder is a world, so a room offered anywhere is a failure.
#   test_completion.sh DIR_OF_COMPLETIONS
set -uo pipefail
completions=$(cd "$1" && pwd)
if [[ ! -f /usr/share/bash-completion/bash_completion ]]; then
  echo "bash-completion is not installed"
  exit 77
fi
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
source "$completions/vorlan"
source "$completions/vorlan-map"
source "$completions/vorlan-test"

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
cd "$top" || exit 1
mkdir "Sub folder" maps
touch Kitchen Livingrm Vorlan.cfg map.svg notes.txt maps/old.png maps/start.walk

# The words bash hands the function: blanks part words, "=" is a word of its own.
complete_line() {
  local line=$1 word
  COMP_LINE=$line COMP_POINT=${#line}
  COMP_WORDS=()
  read -ra parts <<<"$line"
  for word in "${parts[@]}"; do
    while [[ $word == *=* ]]; do
      [[ -n ${word%%=*} ]] && COMP_WORDS+=("${word%%=*}")
      COMP_WORDS+=("=")
      word=${word#*=}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local compspec function
  compspec=$(complete -p "${COMP_WORDS[0]}") || return 1
  function=$(sed 's/.* -F \([^ ]*\) .*/\1/' <<<"$compspec")
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

failed=0 passed=0
check() {
  local line=$1 want=$2 got
  complete_line "$line"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|')
  if [[ $got == "$want" ]]; then
    passed=$((passed + 1))
  else
    echo "'$line': offered '$got', not '$want'"
    failed=$((failed + 1))
  fi
}

# Each expected list sorted, "|" between the words.
check "vorlan --he" "--help"
check "vorlan --v" "--version"
check "vorlan -" "--|--help|--version|-C|-h"
check "vorlan " "--|--help|--version|-C|-h|/?|/Debug|/P|/START"
check "vorlan /S" "/START"
check "vorlan /" "/?|/Debug|/P|/START"
check "vorlan K" ""
check "vorlan /P " ""
check "vorlan /p Ki" ""
check "vorlan /Debug /P L" ""
check "vorlan -C " "Sub folder|maps"
check "vorlan -C m" "maps"
check "vorlan -Cm" "-Cmaps/"
check "vorlan -C maps " "--|--help|--version|-C|-h|/?|/Debug|/P|/START"
check "vorlan -- -" ""
check "vorlan -- /D" "/Debug"
check "vorlan -- -C " "/?|/Debug|/P|/START"

check "vorlan-map --ch" "--check"
check "vorlan-map --check --st" "--strict"
check "vorlan-map --format=" "json|pdf|png|svg|text"
check "vorlan-map --format=p" "pdf|png"
check "vorlan-map --format " ""
check "vorlan-map --svg " "Sub folder|map.svg|maps"
check "vorlan-map -o maps/" "maps/old.png"
check "vorlan-map --output=m" "map.svg|maps"
check "vorlan-map " "Sub folder|maps"
check "vorlan-map K" ""
check "vorlan-map --check " "Sub folder|maps"
check "vorlan-map -- " "Sub folder|maps"
check "vorlan-map -- --he" ""
check "vorlan-test --b" "--bless"
check "vorlan-test --transcript --t" "--transcript"
check "vorlan-test " "Sub folder|maps"
check "vorlan-test --bless " "Sub folder|maps"
check "vorlan-test maps " "Sub folder|maps"
check "vorlan-test . maps/" "maps/start.walk"
check "vorlan-test . K" ""
check "vorlan-test -- --he" ""

# An empty answer must stay empty: bash's own file names would offer the rooms.
for program in vorlan vorlan-map vorlan-test; do
  if [[ $(complete -p $program) == *"-o "*default* ]]; then
    echo "$program: falls back to file names: $(complete -p $program)"
    failed=$((failed + 1))
  fi
done

echo "completion: $passed passed, $failed failed"
((failed == 0))
