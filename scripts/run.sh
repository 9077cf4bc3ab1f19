#!/usr/bin/env bash
# Installs what is missing, builds, and starts Caliora on its SQLite database.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${CALIORA_BUILD_DIR:-$root/build}/caliora/caliora" "$@"
