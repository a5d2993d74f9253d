#!/usr/bin/env bash
# Checks the page's JavaScript: prettier must change nothing, eslint must
# find nothing (web/.prettierrc.json, web/eslint.config.mjs; both pinned in
# web/package-lock.json). web/build.sh installs them.
set -euo pipefail
cd "$(dirname "$0")"
files=(src/*.js sw.js firefox_driver.mjs eslint.config.mjs studio/*.js studio/*.mjs tests_panel/*.js)
bin=node_modules/.bin
"$bin/prettier" --check "${files[@]}"
"$bin/eslint" --max-warnings 0 "${files[@]}"
echo "web/lint.sh: prettier and eslint clean"
