#!/usr/bin/env bash
# Sets up everything, builds, and opens the viewer on the bundled sample figure
# (or on the figure files given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ $# -eq 0 ]; then set -- "$root/samples/house.txt"; fi
exec "${TRELVO_BUILD_DIR:-$root/build}/app/trelvo" "$@"
