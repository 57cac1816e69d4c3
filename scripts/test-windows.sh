#!/usr/bin/env bash
# Cross-builds the Windows control with mingw-w64 into build-win/ (or
# $TRELVO_WIN_BUILD_DIR) and runs its tests under Wine in a private prefix.
# scripts/test.sh runs this too; alone it needs only the Windows packages.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRELVO_WIN_BUILD_DIR:-$root/build-win}"

"$root/scripts/deps.sh"

# The Linux build, when there is one, renders the images the Windows ones must equal.
native="${TRELVO_BUILD_DIR:-$root/build}"
native_option=()
[ -x "$native/app/trelvo" ] && native_option=(-DTRELVO_NATIVE_BUILD="$native")

echo "== Windows control (mingw-w64, tests under Wine)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${native_option[@]}" "$@" >/dev/null
cmake --build "$build"
# The prefix's server goes with the run, whatever the outcome.
trap 'cd "$build" && "$root/scripts/wine-run.sh" --stop' EXIT
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$(nproc)"
