#!/usr/bin/env bash
# Fuzzes the figure-file reader for a bounded time, then replays the seed corpus.
#
#   scripts/fuzz.sh [SECONDS]      (default 60)
#
# Builds fuzz/ with clang into build-fuzz/ (or $TRELVO_FUZZ_BUILD_DIR). New
# inputs go to a scratch corpus that is removed afterwards; a crashing input is
# kept in <build>/artifacts/ — add it to tests/data/figures/malformed/, named
# after what it caught, once the fault is fixed. Exits non-zero on any finding.
set -euo pipefail
seconds="${1:-60}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRELVO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seeds="$root/tests/data/figures"

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER="${TRELVO_FUZZ_CXX:-clang++}" >/dev/null
cmake --build "$build" -j"$(nproc)"
fuzzer="$build/figure_file_fuzzer"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"
cp "$seeds"/*.txt "$seeds"/malformed/*.txt "$scratch"/

echo "fuzz: running for ${seconds}s"
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$scratch" 2>"$build/fuzz.log" \
  || { tail -n 40 "$build/fuzz.log" >&2; echo "fuzz: FAILED, see $build/artifacts/" >&2; exit 1; }
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz.log" || true

mapfile -t corpus < <(find "$seeds" -type f -name '*.txt' | sort)
echo "fuzz: replaying ${#corpus[@]} seed files"
"$fuzzer" -runs=1 "${corpus[@]}" 2>"$build/replay.log" \
  || { tail -n 40 "$build/replay.log" >&2; echo "fuzz: replay FAILED" >&2; exit 1; }
echo "fuzz: ok"
