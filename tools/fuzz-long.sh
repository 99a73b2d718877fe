#!/usr/bin/env bash
# Fuzzes every libFuzzer target under fuzz/ for longer than CI does (CI runs
# each once over its seed corpus).
#
#   tools/fuzz-long.sh [seconds per target, default 300] [target name regex]
#
# FUZZ_JOBS targets run at once (default: JOBS, or every core); JOBS also
# sets the build's parallelism.
#
# Builds a coverage-instrumented configuration (clang, libFuzzer, ASan and
# UBSan, file and line debug information) in build/fuzz-long and runs each
# target for the given time, starting from its checked-in seed corpus. New
# inputs go to build/fuzz-long/fuzz-work/<target>/corpus (the seed corpus
# stays as it is), crashes, hangs and excessive allocations to .../artifacts. Exits non-zero when any target
# failed. Targets are found from the build itself, so new ones join without
# changes here.
set -euo pipefail
source "$(dirname "$0")/common.sh"
seconds=${1:-300}
filter=${2:-.}
jobs=${JOBS:-$jobs}
build="$root/build/fuzz-long"
work="$build/fuzz-work"

cmake -S "$root" -B "$build" -G Ninja "${fuzz_long_options[@]}" >/dev/null

# Each z5_fuzz target is registered as the CTest test
#   add_test([=[name]=] [<runner> ...] "<executable>" "-runs=0" "<seed corpus>")
names=() exes=() corpora=()
while read -r name exe corpus; do
  [[ -n "$name" && "$name" =~ $filter ]] || continue
  names+=("$name") exes+=("$exe") corpora+=("$corpus")
done < <(find "$build/fuzz" -name CTestTestfile.cmake -exec grep -h '^add_test(' {} + |
         sed -n 's/^add_test(\[=\[\([^]]*\)\]=\] .*"\([^"]*\)" "-runs=0" "\([^"]*\)".*/\1 \2 \3/p' | sort)
if [[ ${#names[@]} -eq 0 ]]; then
  echo "no fuzz targets match '$filter'" >&2
  exit 1
fi

cmake --build "$build" -j "$jobs" --target "${names[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fuzz_jobs=${FUZZ_JOBS:-$jobs}

# One target: its log, and a status file read when all have ended.
run_one() {
  local i=$1 name=${names[$1]}
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  # -timeout catches hangs, -rss_limit_mb and -malloc_limit_mb unbounded
  # allocation; the first corpus folder receives new inputs.
  if "${exes[$i]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
       -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
       "$dir/corpus" "${corpora[$i]}" >"$dir/log" 2>&1; then
    echo ok >"$dir/status"
  else
    echo failed >"$dir/status"
  fi
}

echo "== ${#names[@]} targets, ${seconds}s each, $fuzz_jobs at a time"
for i in "${!names[@]}"; do
  rm -f "$work/${names[$i]}/status"
  while [[ $(jobs -rp | wc -l) -ge $fuzz_jobs ]]; do wait -n || true; done
  run_one "$i" &
done
wait || true

failed=()
printf '%-36s %12s %10s %8s %8s\n' target executions exec/s new rss_mb
for name in "${names[@]}"; do
  dir="$work/$name"
  figure() { sed -n "s/^stat::$1: *//p" "$dir/log" | tail -n 1; }
  printf '%-36s %12s %10s %8s %8s\n' "$name" "$(figure number_of_executed_units)" \
    "$(figure average_exec_per_sec)" "$(figure new_units_added)" "$(figure peak_rss_mb)"
  if [[ "$(cat "$dir/status" 2>/dev/null)" != ok ]]; then
    echo "FAILED: see $dir/log and $dir/artifacts/"
    grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$dir/log" | head -n 3 || true
    failed+=("$name")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "failed targets: ${failed[*]}"
  exit 1
fi
echo "all ${#names[@]} fuzz targets ran ${seconds}s each without a finding"
