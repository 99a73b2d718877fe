#!/usr/bin/env bash
# timed.sh <build folder>: the viewer's benchmark cases timed from outside,
# each a process of its own under /usr/bin/time -v (wall time and peak
# resident memory): the whole program printing the benchmark drawing
# ("z5view -p"), and each case of viewer_bench run once.
set -euo pipefail
build=${1:?usage: timed.sh <build folder>}
work=$(mktemp -d "${TMPDIR:-/tmp}/z5-viewer-timed-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work Z5_BENCH_DRAWING=$work/bench.zdr
"$build/bin/z5sample" --objects 100000 "$work/bench.zdr"
report() {
  local name=$1
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || true
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  printf '%-28s wall %-10s peak %6d MB\n' "$name" "$wall" "$((rss / 1024))"
}
report "z5view -p" env -u DISPLAY "$build/bin/z5view" -p "$work/bench.zdr"
for case in OpenAndPrintToPdf OpenAndPaint1920x1080 StraightPrintToPdf StraightPaint1920x1080; do
  report "$case" "$build/bin/viewer_bench" --benchmark_filter="BM_$case\$" --benchmark_min_time=0.01
done
