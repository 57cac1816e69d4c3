#!/usr/bin/env bash
# The web benchmarks (bench/web): builds the element (scripts/build-web.sh)
# and the benchmark's own module (build-web-bench/), installs three.js and
# playwright-core as their lock files pin them, and prints the figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build-web.sh" >/dev/null
bench="${TRELVO_WEB_BENCH_DIR:-$root/build-web-bench}"
. "$root/scripts/emscripten-env.sh"
if [ ! -f "$bench/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELVO_BENCH=ON >/dev/null
fi
cmake --build "$bench" --target trelvo-web-bench >&2
(cd "$root/tests/web" && npm ci --silent --no-audit --no-fund)
(cd "$root/bench/web" && npm ci --silent --no-audit --no-fund)
node "$root/bench/web/run.mjs" "${TRELVO_WEB_BUILD_DIR:-$root/build-web}/package" "$bench/bench/web"
