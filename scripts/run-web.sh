#!/usr/bin/env bash
# Builds the web element and serves the viewer on the web (web/) on
# 127.0.0.1, printing its address: `scripts/run-web.sh [PORT]` (8123 by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The build's own output only when it fails.
if ! log="$("$root/scripts/build-web.sh" 2>&1)"; then
  echo "$log" >&2
  exit 1
fi
out="${TRELVO_WEB_BUILD_DIR:-$root/build-web}"
exec node "$root/web/serve.mjs" "$out/package" "${1:-8123}"
