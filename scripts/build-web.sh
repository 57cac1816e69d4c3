#!/usr/bin/env bash
# Builds the web element into build-web/ (or $TRELVO_WEB_BUILD_DIR): the core
# compiled to WebAssembly with Debian's Emscripten, <trelvo-chart> and what
# the member table makes for it, staged as an npm package (build-web/package)
# and packed; the packed tarball's path is the last line printed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${TRELVO_WEB_BUILD_DIR:-$root/build-web}"

"$root/scripts/deps.sh" --web
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "build-web: Node.js 20 or later with npm is needed (node and npm on PATH)" >&2
  exit 1
fi
. "$root/scripts/emscripten-env.sh"

if [ ! -f "$out/CMakeCache.txt" ]; then
  # Several sources a translation unit: the same module in half the time.
  emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON >/dev/null
fi
cmake --build "$out" >&2
tarball="$(cd "$out/package" && npm pack --silent --pack-destination "$out" | tail -n 1)"
echo "$out/$tarball"
