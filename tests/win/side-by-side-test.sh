#!/usr/bin/env bash
# The 32-bit and the 64-bit Trelvo.ocx registered side by side in one
# prefix, each in its own registry view: a client of each architecture gets
# its own library, and removing one leaves the other served.
#   side-by-side-test.sh WINE-RUN WHICH32 WHICH64 OCX32 OCX64
# WHICH32 and WHICH64 are trelvo-win-which of each build; OCX32 and OCX64 the
# libraries as Wine names them. The 32-bit one is registered already, and is
# again at the end.
set -euo pipefail
wine_run="$1" which32="$2" which64="$3" ocx32="$4" ocx64="$5"
regsvr32='C:\windows\syswow64\regsvr32.exe'
regsvr64='C:\windows\system32\regsvr32.exe'
status=0

# expect WHICH EXPECTED-LINE...: what that client reports.
expect() {
  local which="$1" out
  shift
  out="$("$wine_run" "$which" | tr -d '\r')"
  if [ "$out" != "$(printf '%s\n' "$@")" ]; then
    echo "side-by-side-test: $(basename "$(dirname "$(dirname "$(dirname "$which")")")") after: $step" >&2
    diff -u <(printf '%s\n' "$@") <(printf '%s\n' "$out") >&2 || true
    status=1
  fi
}
served32=("bits 32" "class $ocx32" "typelib $ocx32" "Xmin -10")
served64=("bits 64" "class $ocx64" "typelib $ocx64" "Xmin -10")

step="both registered"
"$wine_run" "$regsvr64" /s "$ocx64"
expect "$which32" "${served32[@]}"
expect "$which64" "${served64[@]}"

step="the 32-bit one removed"
"$wine_run" "$regsvr32" /s /u "$ocx32"
expect "$which32" "bits 32" "class none 0x80040154" "typelib none"
expect "$which64" "${served64[@]}"

step="the 32-bit one back, the 64-bit one removed"
"$wine_run" "$regsvr32" /s "$ocx32"
"$wine_run" "$regsvr64" /s /u "$ocx64"
expect "$which32" "${served32[@]}"
expect "$which64" "bits 64" "class none 0x80040154" "typelib none"

[ "$status" -eq 0 ] && echo "side-by-side-test: each architecture gets its own library, and keeps it alone"
exit $status
