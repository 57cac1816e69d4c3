#!/usr/bin/env bash
# SaveImage of the Windows control against `trelvo render` of the Linux
# build, for the same figure and the same settings: the two bitmap files
# must be equal byte for byte (the same pixels, written by the same encoder).
#   image-test.sh WINE-RUN TRELVO NAME FIGURE WORK WORK-AS-WINE-NAMES-IT \
#                 "RENDER OPTIONS" "VBSCRIPT STATEMENT : ..."
set -euo pipefail
wine_run="$1" trelvo="$2" name="$3" figure="$4" work="$5" work_win="$6" options="$7" statements="$8"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"
figure_win="Z:$(echo "$figure" | tr / '\\')"
# The script does what the renderer does: a new control takes the file's
# ranges, then the settings, then a redraw.
{
  printf 'Set c = CreateObject("Trelvo.Trelvoctl.1")\r\n'
  printf 'c.LoadFigure "%s", True\r\n' "$figure_win"
  tr ':' '\n' <<<"$statements" | sed 's/^ *//; /^$/d; s/^/c./; s/$/\r/'
  printf 'c.Show3D True\r\nc.SaveImage WScript.Arguments(0) & "\\%s-windows.bmp"\r\nWScript.Echo "done"\r\n' "$name"
} > "$work/$name.vbs"
printf 'done\n' > "$work/$name.vbs.expected"
"$here/script-test.sh" "$wine_run" "$work/$name.vbs" "$work/$name.vbs.expected" "$work" "$work_win"

# The size of the control's chart, border included, as the bitmap has it.
read -r width height < <(od -An -t d4 -j 18 -N 8 "$work/$name-windows.bmp")
height=${height#-}
# shellcheck disable=SC2086 # the options are words
QT_QPA_PLATFORM=offscreen "$trelvo" render "$figure" -o "$work/$name-linux.bmp" --size "${width}x${height}" --border \
  $options >/dev/null
if ! cmp "$work/$name-windows.bmp" "$work/$name-linux.bmp"; then
  echo "image-test: $name: SaveImage differs from trelvo render; both are in $work" >&2
  exit 1
fi
echo "image-test: $name: ${width}x${height}, the same pixels"
