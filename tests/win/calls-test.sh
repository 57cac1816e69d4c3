#!/usr/bin/env bash
# Runs the calls of a call file (VBScript statements on a control c) in
# Wine's VBScript and checks that the figure they build is saved byte for
# byte as the golden file has it:
#   calls-test.sh WINE-RUN CALLS GOLDEN WORKDIR WORKDIR-AS-WINE-NAMES-IT
set -euo pipefail
wine_run="$1" calls="$2" golden="$3" work="$4" work_win="$5"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"
{
  printf 'Set c = CreateObject("Trelvo.Trelvoctl.1")\r\n'
  sed 's/$/\r/' "$calls"
  printf 'c.SaveFigure WScript.Arguments(0) & "\\calls-vbs.txt"\r\nWScript.Echo "done"\r\n'
} > "$work/calls.vbs"
printf '# same: calls-vbs.txt %s\ndone\n' "$golden" > "$work/calls.vbs.expected"
exec "$here/script-test.sh" "$wine_run" "$work/calls.vbs" "$work/calls.vbs.expected" "$work" "$work_win"
