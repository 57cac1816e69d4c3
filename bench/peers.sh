#!/usr/bin/env bash
# The benchmarks that compare trelvo with gnuplot: installs gnuplot from
# Debian's packages (its qt terminal for the viewer's start, its libgd png
# terminal for the images), then runs, in alternating pairs:
#   - trelvo render beside gnuplot's png terminal (one cube, and turntables
#     of 100 and 360 frames written as files);
#   - the viewer's start to its first frame beside gnuplot's qt terminal
#     opening the same cube at 640x480, on an Xvfb of its own, and a bare Qt
#     main window's (bench/first_frame_floor) beside it too.
# Usage: bench/peers.sh [BUILD_DIR]   (default build-bench, configured with benchmarks)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-bench}

if ! command -v gnuplot >/dev/null || ! gnuplot -e 'set terminal qt' 2>/dev/null; then
  sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y gnuplot-qt
fi
gnuplot --version

"$build/bench/render_process_bench" --benchmark_filter='Cube|Turntable' \
  --benchmark_counters_tabular=true

# The viewer against gnuplot's qt terminal: the same scene, the window shown.
work=$(mktemp -d)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cat > "$work/cube.gp" <<'GP'
set terminal qt size 640,480
unset key
unset tics
set border 4095 lc rgb '#c0c0c0'
set xrange [-10:10]
set yrange [-10:10]
set zrange [-10:10]
set xyplane at -10
set view equal xyz
$edges << EOD
-5 -5 -5
5 -5 -5

5 -5 -5
5 5 -5

5 5 -5
-5 5 -5

-5 5 -5
-5 -5 -5

-5 -5 5
5 -5 5

5 -5 5
5 5 5

5 5 5
-5 5 5

-5 5 5
-5 -5 5

-5 -5 -5
-5 -5 5

5 -5 -5
5 -5 5

5 5 -5
5 5 5

-5 5 -5
-5 5 5
EOD
$corners << EOD
-5 -5 -5
5 -5 -5
5 5 -5
-5 5 -5
-5 -5 5
5 -5 5
5 5 5
-5 5 5
EOD
$plane << EOD
-10 -10 0
10 -10 0
10 10 0
-10 10 0
-10 -10 0
EOD
set arrow 1 from 0,0,0 to 10,0,0 nohead lc rgb 'blue'
set arrow 2 from 0,0,0 to 0,10,0 nohead lc rgb 'green'
set arrow 3 from 0,0,0 to 0,0,10 nohead lc rgb 'red'
set label 1 ' x' at 10,0,0
set label 2 ' y' at 0,10,0
set label 3 ' z' at 0,0,10
set view 65, 35
splot $plane with lines lc rgb '#800080', $edges with lines lc rgb 'black', $corners with points pt 7 ps 1.2 lc rgb 'blue'
GP
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
probe() { DISPLAY=$display XDG_RUNTIME_DIR=$work/runtime "$build/bench/first_frame_probe" -n 15 -- "$@"; }
probe "$build/app/trelvo" "$here/samples/cube.txt" --vs gnuplot -p "$work/cube.gp"
# The floor: a bare Qt main window with a menu bar and a status message.
probe "$build/bench/first_frame_floor" --vs gnuplot -p "$work/cube.gp"
