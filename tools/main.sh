#!/usr/bin/env bash
# Builds the release configuration and runs the main job on a sample document
# the project writes itself.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZ5_TESTS=OFF -DZ5_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
out="$root/out"
mkdir -p "$out"
"$build/bin/z5sample" "$out/sample.zdr"
