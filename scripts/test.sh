#!/usr/bin/env bash
# Sets up everything, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRELVO_BUILD_DIR:-$root/build}"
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

cd "$build"
ctest --output-on-failure --timeout 300 -j"$(nproc)"
