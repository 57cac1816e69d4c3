#!/usr/bin/env bash
# The web element's tests: builds it (scripts/build-web.sh), installs the
# pinned playwright-core of tests/web, and runs every browser test in
# Debian's Chromium. The renderer it is compared with is the ordinary
# build's (build/app/trelvo, or $TRELVO_RENDER).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tarball="$("$root/scripts/build-web.sh")"
export TRELVO_WEB_TARBALL="${tarball##*$'\n'}"
export TRELVO_WEB_PACKAGE="${TRELVO_WEB_BUILD_DIR:-$root/build-web}/package"
export TRELVO_RENDER="$(realpath "${TRELVO_RENDER:-$root/build/app/trelvo}")"
(cd "$root/tests/web" && npm ci --silent --no-audit --no-fund)
cd "$root/tests/web"
node --test --test-concurrency=1 --test-timeout=180000 ./*.test.mjs
