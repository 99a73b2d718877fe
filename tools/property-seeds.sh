#!/usr/bin/env bash
# Runs the random tables of the tests (the tests that take their seed from
# Z5_PROPERTY_SEED) over many seeds, each table on each seed a process of its
# own, and sums up the failures by table and seed.
#
#   tools/property-seeds.sh SEEDS [table regex]
#
# SEEDS is a list of seeds and ranges, e.g. "20001-20300" or
# "13001,13005,13010-13020". JOBS runs go at once (default: every core).
# Without BIN the release configuration of tools/test.sh (build/test-release)
# builds the programs that hold the tables; BIN=<folder> runs the test
# programs there as they are. OUT (default build/property-seeds) receives
# summary.txt (also printed), failures.tsv and the output of every failed
# run; TIMEOUT is the seconds a run may take (default 300);
# Z5_PROPERTY_CURVES passes on to the tables. Exits non-zero when any run
# failed. tools/property_seeds.py does the work.
set -euo pipefail
source "$(dirname "$0")/common.sh"
if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: tools/property-seeds.sh SEEDS [table regex]" >&2
  exit 2
fi
seeds=$1
filter=${2:-}
out=${OUT:-$root/build/property-seeds}
runner=(python3 "$root/tools/property_seeds.py" --source "$root" --tables "$filter")

bin=${BIN:-}
if [[ -z "$bin" ]]; then
  release="$root/build/test-release"
  targets=$("${runner[@]}" --targets "$seeds")
  cmake -S "$root" -B "$release" -G Ninja "${release_options[@]}" >/dev/null
  # shellcheck disable=SC2086 # one target a word
  cmake --build "$release" -j "$jobs" --target $targets
  bin="$release/bin"
fi
exec "${runner[@]}" --bin "$bin" --out "$out" --jobs "$jobs" --timeout "${TIMEOUT:-300}" "$seeds"
