#!/usr/bin/env bash
# Runs the README's VBScript example as it stands under Wine's cscript, with
# WORKDIR in place of its folder C:\figures and the house sample in it:
#   readme-test.sh WINE-RUN README SAMPLE WORKDIR WORKDIR-AS-WINE-NAMES-IT
set -euo pipefail
wine_run="$1" readme="$2" sample="$3" work="$4" work_win="$5"
rm -rf "$work"
mkdir -p "$work"
cp "$sample" "$work/house.txt"
while IFS= read -r line; do
  printf '%s\r\n' "${line//'C:\figures'/"$work_win"}"
done < <(awk '/^```vbscript$/ { shown = 1; next } /^```$/ { shown = 0 } shown' "$readme") > "$work/example.vbs"
[ "$(wc -l < "$work/example.vbs")" -ge 5 ] || { echo "readme-test: no VBScript example in $readme" >&2; exit 1; }
cscript="${TRELVO_WINE_SYSTEM:-C:\\windows\\system32}\\cscript.exe"
(cd "$work" && "$wine_run" "$cscript" //nologo example.vbs) > "$work/out.raw" 2> "$work/out.err" || true
out="$(tr -d '\r' < "$work/out.raw")"
status=0
# The error the README shows in its last comment, and the picture it saves.
if [[ ! "$out" =~ ^76:\ SaveFigure:\ .*Path\ not\ found$ ]]; then
  echo "readme-test: the example printed '$out', not the README's 76: ... Path not found; Wine said:" >&2
  cat "$work/out.err" >&2
  status=1
fi
if [ "$(head -c 2 "$work/house.bmp" 2>/dev/null)" != BM ]; then
  echo "readme-test: the example saved no bitmap" >&2
  status=1
fi
exit $status
