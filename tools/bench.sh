#!/usr/bin/env bash
# Builds the release configuration with the benchmarks and runs them all, or
# those whose program name matches the first argument.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/tools/install-deps.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZ5_TESTS=OFF -DZ5_BENCH=ON -DZ5_BENCH_REFERENCE=ON >/dev/null
cmake --build "$build" -j "$jobs"
pattern=${1:-}
# The option sets built at load read a configuration folder of their own, never
# the user's.
export XDG_CONFIG_HOME=$(mktemp -d "${TMPDIR:-/tmp}/z5-bench-config-XXXXXX")
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
for program in "$build"/bin/*_bench; do
  name=$(basename "$program")
  [[ -z "$pattern" || "$name" =~ $pattern ]] || continue
  echo "== $name"
  "$program" --benchmark_min_time=0.2
done
