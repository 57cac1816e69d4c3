#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, which is made on
# first use (no display: Wine's null graphics driver):
#   scripts/wine-run.sh PROGRAM [ARGS...]
# The prefix is $TRELVO_WINEPREFIX, else wineprefix/ in the current folder's
# build tree (the folder holding CMakeCache.txt), else ./wineprefix.
# `scripts/wine-run.sh --stop` ends the prefix's wineserver; `--prepare`
# only makes the prefix.
# With Debian's wine32 installed beside wine64, the prefix runs 32-bit
# programs too (C:\windows\syswow64 holds their system's programs).
set -euo pipefail

find_wine() {
  local name="$1"
  for p in "/usr/lib/wine/$name" "/usr/lib64/wine/$name" "$(command -v "$name" 2>/dev/null || true)"; do
    [ -n "$p" ] && [ -x "$p" ] && { echo "$p"; return; }
  done
  echo "wine-run: $name not found (install Debian's wine64)" >&2
  exit 127
}
wine="$(find_wine wine64)"
wineserver="$(find_wine wineserver)"
# The 32-bit loader, when wine32 is installed; a prefix made without it has no 32-bit side.
kind=win64
for p in /usr/lib/wine/wine /usr/lib/i386-linux-gnu/wine/wine; do
  [ -x "$p" ] && kind=wow64
done

prefix="${TRELVO_WINEPREFIX:-}"
if [ -z "$prefix" ]; then
  dir="$PWD"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  [ -f "$dir/CMakeCache.txt" ] || dir="$PWD"
  prefix="$dir/wineprefix"
fi
export WINEPREFIX="$prefix"
# No installer prompts for .NET or the HTML engine, no debugger waiting over a crashed
# program (it ends, and its test fails); Wine's own messages only when asked for.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"
export WINEDEBUG="${WINEDEBUG:--all}"

if [ "${1:-}" = --stop ]; then
  [ -d "$prefix" ] && "$wineserver" -k 2>/dev/null || true
  exit 0
fi

# One prefix maker at a time; the others wait for it.
mkdir -p "$(dirname "$prefix")"
exec 8>"$prefix.lock"
flock 8
if [ "$(cat "$prefix/.trelvo-ready" 2>/dev/null || true)" != "$kind" ]; then
  rm -rf "$prefix"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wineserver" -w
  # The graphics driver is read when the prefix's desktop starts: set it with the server stopped.
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  "$wineserver" -w
  echo "$kind" > "$prefix/.trelvo-ready"
fi
flock -u 8
exec 8>&-
[ "${1:-}" = --prepare ] && exit 0

exec "$wine" "$@"
