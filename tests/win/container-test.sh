#!/usr/bin/env bash
# The container tests, then each picture they left against `trelvo render`
# of the Linux build for the same figure and view, when that build is given:
#   container-test.sh WINE-RUN PROGRAM WORK WORK-AS-WINE-NAMES-IT FIGURE-AS-WINE-NAMES-IT [TRELVO]
set -euo pipefail
wine_run="$1" program="$2" work="$3" work_win="$4" figure_win="$5" trelvo="${6:-}"
rm -rf "$work"
mkdir -p "$work"
"$wine_run" "$program" "$work_win" "$figure_win"

if [ -z "$trelvo" ]; then
  echo "container-test: no Linux build given; the pictures are not compared with trelvo render"
  exit 0
fi
compared=0
for options_file in "$work"/*.options; do
  name="$(basename "$options_file" .options)"
  read -r width height < <(od -An -t d4 -j 18 -N 8 "$work/$name.bmp")
  height=${height#-}
  # shellcheck disable=SC2046 # the options are words
  QT_QPA_PLATFORM=offscreen "$trelvo" render "$work/$name.txt" -o "$work/$name-linux.bmp" \
    --size "${width}x${height}" $(cat "$options_file") >/dev/null
  if ! cmp "$work/$name.bmp" "$work/$name-linux.bmp"; then
    echo "container-test: $name: the window's pixels differ from trelvo render; both are in $work" >&2
    exit 1
  fi
  echo "container-test: $name: ${width}x${height}, the same pixels as trelvo render"
  compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || { echo "container-test: no picture was left to compare" >&2; exit 1; }
