#!/usr/bin/env bash
# Checks the page's JavaScript: prettier must change nothing, eslint must
# find nothing (web/.prettierrc.json, web/eslint.config.mjs; both pinned in
# web/package-lock.json). web/build.sh installs them. tools/check_js_rules.py
# must find no JavaScript copy of a rule the C++ keeps.
set -euo pipefail
cd "$(dirname "$0")"
files=(src/*.js sw.js firefox_driver.mjs eslint.config.mjs test_harness.mjs host_contract_rule.mjs studio/*.js
  studio/*.mjs publish/*.js publish/*.mjs disk_contract/*.js disk_contract/*.mjs tests_panel/*.js)
bin=node_modules/.bin
"$bin/prettier" --check "${files[@]}"
"$bin/eslint" --max-warnings 0 "${files[@]}"
# No JavaScript spells again a rule the program's headers keep (rules.js).
python3 ../tools/check_js_rules.py ..
echo "web/lint.sh: prettier and eslint clean, no copy of the program's rules"
