#!/usr/bin/env bash
# Checks that the layers are one-way, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test, fuzz corpora included,
# then builds the release configuration with the other compiler and runs every
# test again. Arguments go to both ctest runs (e.g. -R <pattern>). Fails if
# anything does, the layer check included; the builds and tests run all the
# same, so that one run shows everything that is wrong.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$root/tools/install-deps.sh"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Sanitizers: clang, with the fuzz targets. The desktop tests, which drive the
# programs with real input on a virtual X server, run once, in the release
# build: here they would spend most of their time waiting on the slower
# programs, and the code they reach is checked with sanitizers by the
# in-process tests of the window system and the viewer on Xvfb. A compiler
# warning is an error, here and in the release build below.
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZ5_SANITIZE=ON -DZ5_FUZZ=ON -DZ5_DESKTOP_TESTS=OFF -DZ5_DEBUG_INFO=lines -DZ5_WERROR=ON >/dev/null

failed=()
# The layer check reads the sources and the targets CMake has just described.
echo "== layer check"
python3 "$root/tools/layer_check.py" --source "$root" --links "$build/z5_links.tsv" || failed+=("layer check")

echo "== sanitizer build and tests"
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || failed+=("tests with sanitizers")

# Release: optimised, no sanitizers, gcc, so that a fault that only shows with
# optimisation or with the other compiler shows here. The fuzz targets need
# clang. The benchmarks are built (not run): gcc's warnings that take the
# optimiser's view of the code see theirs only here (about 35 s of compiling
# on two cores without a cache).
release="$root/build/test-release"
cmake -S "$root" -B "$release" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DZ5_SANITIZE=OFF -DZ5_FUZZ=OFF -DZ5_BENCH=ON -DZ5_DESKTOP_TESTS=ON -DZ5_DEBUG_INFO=none -DZ5_WERROR=ON >/dev/null
echo "== release build and tests"
cmake --build "$release" -j "$jobs"
# Without the sanitizers the tests spend more time waiting on the programs they
# start and on the virtual display than computing: twice as many run at once.
ctest --test-dir "$release" --output-on-failure -j "$((jobs * 2))" "$@" || failed+=("release tests")

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "all passed: layer check, tests with sanitizers, release tests"
