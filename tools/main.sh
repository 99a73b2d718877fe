#!/usr/bin/env bash
# Builds the release configuration, makes the demonstration drawing and opens
# it in the viewer: with a display (DISPLAY set) the viewer shows it until its
# window is closed; without one it prints it to out/demo.pdf.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZ5_TESTS=OFF -DZ5_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target z5view z5sample
out="$root/out"
mkdir -p "$out"
"$build/bin/z5sample" "$out/demo.zdr"
if [ -n "${DISPLAY:-}" ]; then
  echo "showing $out/demo.zdr"
  exec "$build/bin/z5view" "$out/demo.zdr"
fi
rm -f "$out/demo.pdf"
"$build/bin/z5view" -p "$out/demo.zdr"
echo "no display: printed $out/demo.zdr to $out/demo.pdf"
