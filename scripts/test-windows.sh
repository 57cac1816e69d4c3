#!/usr/bin/env bash
# Cross-builds the Windows control with mingw-w64 for both architectures,
# 64-bit into build-win/ (or $TRELVO_WIN_BUILD_DIR) and 32-bit into
# build-win32/ (or $TRELVO_WIN32_BUILD_DIR), and runs each one's tests under
# Wine in the build folder's private prefix; the 32-bit tests also register
# the 64-bit library beside their own. scripts/test.sh runs this too; alone
# it needs only the Windows packages. Arguments go to both configurations.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build64="${TRELVO_WIN_BUILD_DIR:-$root/build-win}"
build32="${TRELVO_WIN32_BUILD_DIR:-$root/build-win32}"

"$root/scripts/deps.sh"

# The Linux build, when there is one, renders the images the Windows ones must equal.
native="${TRELVO_BUILD_DIR:-$root/build}"
native_option=()
[ -x "$native/app/trelvo" ] && native_option=(-DTRELVO_NATIVE_BUILD="$native")

# Each prefix takes a while to make and needs little of the processors: both
# are made while the compilers run.
prepare=()
for b in "$build64" "$build32"; do
  mkdir -p "$b"
  TRELVO_WINEPREFIX="$b/wineprefix" "$root/scripts/wine-run.sh" --prepare &
  prepare+=($!)
done

configure() {
  local build="$1" arch="$2"
  shift 2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-$arch.cmake" "${native_option[@]}" "$@" >/dev/null
  cmake --build "$build"
}
echo "== Windows control, 64-bit (mingw-w64, tests under Wine)"
configure "$build64" x86_64 "$@"
echo "== Windows control, 32-bit (mingw-w64, tests under Wine)"
configure "$build32" i686 -DTRELVO_WIN64_BUILD="$build64" "$@"
for p in "${prepare[@]}"; do wait "$p"; done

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
# The prefixes' servers go with the run, whatever the outcome.
for b in "$build64" "$build32"; do
  cleanup+=("(cd \"$b\" && \"$root/scripts/wine-run.sh\" --stop)")
done
trap 'for c in "${cleanup[@]}"; do eval "$c"; done' EXIT

# The two architectures' tests run side by side, each in its own prefix
# (within one, the tests that share the registry take turns); each one's
# report follows the other's.
ctest --test-dir "$build64" --output-on-failure --timeout 300 -j"$(nproc)" > "$build64/ctest.log" 2>&1 &
run64=$!
ctest --test-dir "$build32" --output-on-failure --timeout 300 -j"$(nproc)" > "$build32/ctest.log" 2>&1 &
run32=$!
status=0
wait "$run64" || status=1
wait "$run32" || status=1
echo "== Windows control, 64-bit: tests"
cat "$build64/ctest.log"
echo "== Windows control, 32-bit: tests"
cat "$build32/ctest.log"
exit $status
