#!/usr/bin/env bash
# Runs a script under Wine's cscript and compares its whole output with the
# expected text (cscript exits 0 even when a script fails, so a script ends
# with a line of its own that shows it ran to the end):
#   script-test.sh WINE-RUN SCRIPT EXPECTED WORKDIR ARGS...
# The script writes into WORKDIR (given to it, as Wine names it, in ARGS);
# a file it writes that has a golden twin named in the expected text's first
# lines, "# same: FILE GOLDEN", must equal it byte for byte.
set -euo pipefail
wine_run="$1" script="$2" expected="$3" work="$4"
shift 4
name="$(basename "$script")"
out="$work/$name.out"
mkdir -p "$work"
# Wine names a file of this machine by its path on drive Z:.
script_win="Z:$(echo "$script" | tr / '\\')"
# cscript of the control's architecture (TRELVO_WINE_SYSTEM: syswow64 for the 32-bit one).
cscript="${TRELVO_WINE_SYSTEM:-C:\\windows\\system32}\\cscript.exe"
(cd "$work" && "$wine_run" "$cscript" //nologo "$script_win" "$@") > "$out.raw" 2>"$out.err" || true
# cscript writes CR LF in code page 437; the scripts print ASCII only.
tr -d '\r' < "$out.raw" > "$out"
status=0
if ! diff -u <(grep -v '^# same:' "$expected") "$out"; then
  echo "script-test: $name: the output differs from $expected (above); Wine said:" >&2
  cat "$out.err" >&2
  status=1
fi
while read -r _ _ file golden; do
  case "$golden" in /*) ;; *) golden="$(dirname "$expected")/$golden" ;; esac
  if ! cmp "$work/$file" "$golden"; then
    echo "script-test: $name: $work/$file differs from $golden" >&2
    status=1
  fi
done < <(grep '^# same:' "$expected" || true)
exit $status
