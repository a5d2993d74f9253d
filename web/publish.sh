#!/usr/bin/env bash
# Publishes a world folder as one HTML file that plays when opened (or, with
# --site-zip, a site .zip for a web host), as the studio's "Publish…" does.
# Needs the web edition built (web/build.sh). --help lists the choices.
#   web/publish.sh [--start ROOM] [--title TEXT] [--about TEXT] [--id IDENTITY]
#                  [--site-zip] [--site DIR] WORLD_FOLDER OUT_FILE
set -euo pipefail
exec node "$(dirname "$0")/publish/cli.mjs" "$@"
