#!/usr/bin/env bash
# timed.sh <build folder> [N ...]: the viewer printing and painting the
# benchmark drawing of N objects (default 10,000, 100,000 and 1,000,000),
# each run a process of its own under /usr/bin/time (wall time and peak
# resident memory), beside the cairo floor in the same run: the same
# primitives drawn straight to a cairo PDF or memory surface, one stroke per
# 1,024 primitives (viewer_cairo_floor).
#
#   print   "z5view -p" of the drawing      against  floor pdf
#   paint   opening the drawing and painting it into 1920 x 1080 (viewer_bench)
#                                           against  floor image
#   open    opening the drawing alone (viewer_bench), for reference
#   window  the first paint and the repaint after one wheel step in a window
#           of 1600 x 1000 on an X display (viewer_bench; $DISPLAY or an
#           Xvfb of its own), against the same primitives drawn straight
#           into that window (the floor_ratio counters); run when asked for
#
# Each line gives the wall time, the ratio to the floor, the cost per object,
# the peak memory and the peak memory per object. With $Z5_TIMED_KEEP set to
# a folder, the PDFs and the painted PNG of every size are kept there;
# $Z5_TIMED_CASES picks among "print paint open window" (default the first
# three).
set -euo pipefail
build=${1:?usage: timed.sh <build folder> [N ...]}
shift
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)
cases=${Z5_TIMED_CASES:-print paint open}
work=$(mktemp -d "${TMPDIR:-/tmp}/z5-viewer-timed-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work

# measure <command...>: sets wall (seconds) and rss (KB) of one run.
measure() {
  local status=0
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/err.txt" || status=$?
  [ "$status" -eq 0 ] || echo "(exit status $status: $*)" >&2
  read -r wall rss < <(tail -n 1 "$work/time.txt")
}

line() { # name n wall rss floor-wall
  awk -v name="$1" -v n="$2" -v w="$3" -v r="$4" -v f="$5" 'BEGIN {
    ratio = f > 0 ? sprintf("%6.2fx", w / f) : "      -";
    printf "%-8s %8d  wall %8.2f s  floor %s  %8.0f ns/object  peak %7.1f MB  %6.2f KB/object\n",
      name, n, w, ratio, w * 1e9 / n, r / 1024, r / n }'
}

for n in "${sizes[@]}"; do
  drawing=$work/bench-$n.zdr
  "$build/bin/z5sample" --objects "$n" "$drawing"
  export Z5_BENCH_DRAWING=$drawing Z5_BENCH_PNG=$work/bench-$n.png

  if [[ " $cases " == *" print "* ]]; then
    measure "$build/bin/viewer_cairo_floor" pdf "$n" "$work/floor-$n.pdf"
    floorWall=$wall floorRss=$rss
    measure env -u DISPLAY "$build/bin/z5view" -p "$drawing"
    line print "$n" "$wall" "$rss" "$floorWall"
    line "  floor" "$n" "$floorWall" "$floorRss" 0
  fi
  if [[ " $cases " == *" paint "* ]]; then
    measure "$build/bin/viewer_cairo_floor" image "$n"
    floorWall=$wall floorRss=$rss
    measure "$build/bin/viewer_bench" --benchmark_filter='BM_OpenAndPaint1920x1080$' --benchmark_min_time=0.01
    line paint "$n" "$wall" "$rss" "$floorWall"
    line "  floor" "$n" "$floorWall" "$floorRss" 0
  fi
  if [[ " $cases " == *" open "* ]]; then
    measure "$build/bin/viewer_bench" --benchmark_filter='BM_Open$' --benchmark_min_time=0.01
    line open "$n" "$wall" "$rss" 0
  fi

  if [[ " $cases " == *" window "* ]]; then
    "$build/bin/viewer_bench" --benchmark_filter='BM_Window' --benchmark_min_time=0.5 2>/dev/null |
      grep BM_Window | sed "s/^/window   $n  /"
  fi

  if [ -n "${Z5_TIMED_KEEP:-}" ]; then
    mkdir -p "$Z5_TIMED_KEEP"
    cp "$work/bench-$n.pdf" "$work/bench-$n.png" "$work/floor-$n.pdf" "$Z5_TIMED_KEEP/" 2>/dev/null || true
  fi
  rm -f "$drawing" "$work"/*-"$n".pdf "$work/bench-$n.png"
done
