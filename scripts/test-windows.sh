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

# A real printer for PrintImage, unless the caller (scripts/test.sh) runs one already.
cleanup=()
if [ -z "${TRELVO_PRINT_TEST_DIR:-}" ] && [ "$(id -u)" -eq 0 ]; then
  if out="$("$root/scripts/cups-test-env.sh" start)"; then
    eval "$out"
    cleanup+=("\"$root/scripts/cups-test-env.sh\" stop >/dev/null 2>&1 || true")
  else
    echo "note: could not start the test printer; the print test will say so" >&2
  fi
fi
# The prefix's server goes with the run, whatever the outcome.
cleanup+=("(cd \"$build\" && \"$root/scripts/wine-run.sh\" --stop)")
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$(nproc)"
