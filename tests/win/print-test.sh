#!/usr/bin/env bash
# PrintImage of the Windows control on the test printer: Wine's spooler
# hands the job to the private CUPS queue of scripts/cups-test-env.sh, whose
# cups-pdf backend writes it as a PDF. The page must arrive with the chart's
# picture on it.
#   print-test.sh WINE-RUN FIGURE WORK WORK-AS-WINE-NAMES-IT
# Without the test printer ($TRELVO_PRINT_TEST_DIR, made when the suite runs
# as root) the test is skipped (exit 77).
set -euo pipefail
wine_run="$1" figure="$2" work="$3" work_win="$4"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -z "${TRELVO_PRINT_TEST_DIR:-}" ] || [ ! -d "$TRELVO_PRINT_TEST_DIR" ]; then
  echo "print-test: no test printer (scripts/cups-test-env.sh runs as root only): skipped"
  exit 77
fi
mkdir -p "$work"
# The 32-bit and the 64-bit tests print at the same time: one job on the queue at a time, so each finds its own page.
exec 9>"$TRELVO_PRINT_TEST_DIR.lock"
flock 9
before="$(find "$TRELVO_PRINT_TEST_DIR" -name '*.pdf' | wc -l)"
figure_win="Z:$(echo "$figure" | tr / '\\')"
printf 'Set c = CreateObject("Trelvo.Trelvoctl.1")\r\nc.LoadFigure "%s", True\r\nc.PrintImage\r\nWScript.Echo "done"\r\n' \
  "$figure_win" > "$work/print.vbs"
printf 'done\n' > "$work/print.vbs.expected"
"$here/script-test.sh" "$wine_run" "$work/print.vbs" "$work/print.vbs.expected" "$work" "$work_win"

# The queue takes its time: wait for the page, for as long as a loaded machine may need.
deadline=$((SECONDS + 120))
pdf=""
while [ $SECONDS -lt $deadline ]; do
  if [ "$(find "$TRELVO_PRINT_TEST_DIR" -name '*.pdf' | wc -l)" -gt "$before" ]; then
    pdf="$(ls -t "$TRELVO_PRINT_TEST_DIR"/*.pdf | head -n1)"
    # cups-pdf writes the file and then closes it: a complete PDF ends in %%EOF.
    tail -c 64 "$pdf" | grep -q '%%EOF' && break
  fi
  sleep 0.2
done
if [ -z "$pdf" ]; then
  echo "print-test: no page reached the test printer in 120 s" >&2
  exit 1
fi
pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
images="$(pdfimages -list "$pdf" | tail -n +3 | wc -l)"
echo "print-test: $(basename "$pdf"): $pages page(s), $images picture(s)"
[ "$pages" = 1 ] && [ "$images" -ge 1 ]
