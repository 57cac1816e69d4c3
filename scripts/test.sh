#!/usr/bin/env bash
# Sets up everything, builds, and runs every test:
#   1. the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#      with clang and with g++ (a Debug build),
#   2. a bounded fuzzing run of each harness of fuzz/ (TRELVO_FUZZ_SECONDS each,
#      default 20), its seeds and regression inputs replayed,
#   3. the core library alone, configured without Qt, and its tests,
#   4. the Windows control cross-built with mingw-w64, its tests under Wine,
#   5. the web element compiled with Emscripten, its tests in Chromium,
#   6. the whole suite in the ordinary build (its summary closes the output).
# `scripts/test.sh --quick` runs the last three steps alone.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRELVO_BUILD_DIR:-$root/build}"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

# Each step's heading, with the minutes the run has taken so far.
step() {
  printf '== %s (at %d min %02d s)\n' "$1" $((SECONDS / 60)) $((SECONDS % 60))
}

"$root/scripts/deps.sh"
"$root/scripts/build.sh"

# A real printer for the print test: a private CUPS scheduler with a PDF queue.
if [ -x "$root/scripts/cups-test-env.sh" ] && [ "$(id -u)" -eq 0 ]; then
  if out="$("$root/scripts/cups-test-env.sh" start)"; then
    eval "$out"
    trap '"$root/scripts/cups-test-env.sh" stop >/dev/null 2>&1 || true' EXIT
  else
    echo "note: could not start the test printer; the print test will say so" >&2
  fi
fi

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer: configure, build, test.
# The viewer's end-to-end tests run on their own, without the leak scan at exit;
# a pass that finds none of them fails.
sanitized_suite() {
  local dir="$1"
  shift
  # One translation unit for several sources: the same code, built in far less time.
  cmake -S "$root" -B "$dir" -G Ninja -DTRELVO_SANITIZE=ON -DTRELVO_BENCH=OFF -DCMAKE_UNITY_BUILD=ON "$@" >/dev/null
  cmake --build "$dir"
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
    ctest --test-dir "$dir" --output-on-failure --timeout 600 -j"$(nproc)" -LE 'nosanitize|e2e-viewer'
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure --timeout 600 -j"$(nproc)" -L e2e-viewer --no-tests=error
}

if [ "$quick" -eq 0 ]; then
  step "sanitizer build (clang, ASan + UBSan)"
  sanitized_suite "${TRELVO_ASAN_BUILD_DIR:-$root/build-asan}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++
  step "sanitizer build (g++, Debug, ASan + UBSan)"
  sanitized_suite "${TRELVO_GCC_ASAN_BUILD_DIR:-$root/build-gcc-asan}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=g++

  step "fuzzing"
  "$root/scripts/fuzz.sh" "${TRELVO_FUZZ_SECONDS:-20}"

  step "the core alone, built and tested without Qt"
  core="${TRELVO_CORE_BUILD_DIR:-$root/build-core}"
  cmake -S "$root" -B "$core" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_WITH_QT=OFF -DTRELVO_BENCH=OFF \
    -DCMAKE_UNITY_BUILD=ON >/dev/null
  cmake --build "$core"
  if ldd "$core/src/trelvo/libtrelvo.so" | grep -i 'libQt'; then
    echo "the core library links Qt" >&2
    exit 1
  fi
  ctest --test-dir "$core" --output-on-failure --timeout 300 -j"$(nproc)"
fi

"$root/scripts/test-windows.sh"

step "the web element in Chromium"
TRELVO_RENDER="$build/app/trelvo" "$root/scripts/test-web.sh"

step "test suite"
ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$(nproc)"
