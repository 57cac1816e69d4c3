#!/usr/bin/env bash
# Configures and builds Trelvo into build/ (or $TRELVO_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRELVO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_WITH_QT=ON "$@" >/dev/null
cmake --build "$build"
