#!/usr/bin/env bash
# Fuzzes each harness of fuzz/ for a bounded time (as many at once as there
# are cores), then replays its seeds and the regression inputs of earlier
# findings.
#
#   scripts/fuzz.sh [SECONDS [HARNESS...]]   (default 20 seconds each, every harness)
#
# The harnesses: figure_file (the figure-file reader), property_bag (the text
# property bag), bitmap (the bitmap decoder), dispatch (late-bound calls by
# name with random arguments) and control_sequence (random sequences of public
# calls on a headless control).
#
# Builds fuzz/ with clang into build-fuzz/ (or $TRELVO_FUZZ_BUILD_DIR). New
# inputs go to a scratch corpus that is removed afterwards; a crashing input is
# kept in <build>/artifacts/<harness>-... Once the fault is fixed, add it to the
# harness's regression folder below, named after what it caught. Exits non-zero
# on any finding.
set -euo pipefail
seconds="${1:-20}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS [HARNESS...]]" >&2; exit 2 ;;
esac
shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRELVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
data="$root/tests/data"

# Seeds and regression inputs of each harness.
declare -A seeds=(
  [figure_file]="$data/figures $data/figures/malformed"
  [property_bag]="$data/bags $data/fuzz/property_bag"
  [bitmap]="$data/bitmaps $data/fuzz/bitmap"
  [dispatch]="$data/fuzz/dispatch"
  [control_sequence]="$data/fuzz/control_sequence"
)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(figure_file property_bag bitmap dispatch control_sequence)

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="${TRELVO_FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build" -j"$(nproc)"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# What the harnesses write (their scratch folders) goes with the run, even after a crash.
mkdir -p "$build/artifacts" "$scratch/tmp"
export TMPDIR="$scratch/tmp"

# One harness: fuzz, then replay its seeds. What it says goes to $build/$h.out.
fuzz_one() {
  local h="$1" fuzzer="$build/${1}_fuzzer" corpus="$scratch/$1" d f
  local inputs=()
  mkdir -p "$corpus"
  for d in ${seeds[$h]}; do
    [ -d "$d" ] || continue
    while IFS= read -r -d '' f; do inputs+=("$f"); done < <(find "$d" -maxdepth 1 -type f -print0 | sort -z)
  done
  [ ${#inputs[@]} -eq 0 ] || cp "${inputs[@]}" "$corpus"/

  echo "fuzz: $h for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$h-" -print_final_stats=1 "$corpus" 2>"$build/$h.log" \
    || { tail -n 40 "$build/$h.log"; echo "fuzz: $h FAILED, see $build/artifacts/"; return 1; }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/$h.log" | sed "s/^/  /" || true

  if [ ${#inputs[@]} -gt 0 ]; then
    "$fuzzer" -runs=1 "${inputs[@]}" 2>"$build/$h-replay.log" \
      || { tail -n 40 "$build/$h-replay.log"; echo "fuzz: $h replay FAILED"; return 1; }
    echo "  replayed ${#inputs[@]} seed and regression inputs"
  fi
}

for h in "${harnesses[@]}"; do
  [ -x "$build/${h}_fuzzer" ] || { echo "fuzz: no harness '$h'" >&2; exit 2; }
done
# Each harness runs on one core: as many at once as there are cores.
jobs_at_once="$(nproc)"
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n || true; done
  rm -f "$build/$h.rc"
  ( if fuzz_one "$h" > "$build/$h.out" 2>&1; then echo 0; else echo 1; fi > "$build/$h.rc" ) &
done
wait
failed=0
for h in "${harnesses[@]}"; do
  cat "$build/$h.out"
  [ "$(cat "$build/$h.rc" 2>/dev/null)" = 0 ] || failed=1
done
[ "$failed" -eq 0 ] || { echo "fuzz: a harness found a fault" >&2; exit 1; }
echo "fuzz: ok"
