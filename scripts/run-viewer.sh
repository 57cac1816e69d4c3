#!/usr/bin/env bash
# Sets up what the viewer needs, builds the viewer alone, and opens it on the
# bundled sample figure (or on the figure files given). An existing build/
# (from scripts/build.sh or scripts/test.sh) is reused; otherwise the viewer is
# built into build-viewer/ as a release, without debug information, tests or
# benchmarks, and without precompiled headers (they would be most of its size):
# small and quick to build. CMAKE_BUILD_PARALLEL_LEVEL limits the
# build's jobs (all cores by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" --viewer
build="${TRELVO_BUILD_DIR:-$root/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  build="$root/build-viewer"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELVO_WITH_QT=ON \
    -DTRELVO_TESTS=OFF -DTRELVO_BENCH=OFF -DTRELVO_PCH=OFF >/dev/null
fi
cmake --build "$build" --target trelvo-viewer
if [ $# -eq 0 ]; then set -- "$root/samples/house.txt"; fi
exec "$build/app/trelvo" "$@"
