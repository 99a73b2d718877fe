#!/usr/bin/env bash
# Checks that the layers are one-way, builds everything with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test, fuzz corpora included,
# then builds the release configuration with the other compiler and runs every
# test again; last, builds the coverage fuzz and ThreadSanitizer configurations
# of tools/fuzz-long.sh and tools/tsan.sh as far as shows that they build.
# Arguments go to both ctest runs of the first two (e.g. -R <pattern>). Fails if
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
# warning is an error, here, in the release build below and in the two
# configurations of step 4.
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja "${sanitizer_options[@]}" >/dev/null

failed=()
# Each step says when it starts, in seconds since the run began, so that a
# slow run shows where its time went.
step() { echo "== [${SECONDS}s] $*"; }
# The layer check reads the sources and the targets CMake has just described.
step "layer check"
python3 "$root/tools/layer_check.py" --source "$root" --links "$build/z5_links.tsv" || failed+=("layer check")

step "sanitizer build"
cmake --build "$build" -j "$jobs"
step "sanitizer tests"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || failed+=("tests with sanitizers")

# Release: optimised, no sanitizers, gcc, so that a fault that only shows with
# optimisation or with the other compiler shows here. The fuzz targets need
# clang. The benchmarks are built (not run): gcc's warnings that take the
# optimiser's view of the code see theirs only here (about 35 s of compiling
# on two cores without a cache).
release="$root/build/test-release"
cmake -S "$root" -B "$release" -G Ninja "${release_options[@]}" >/dev/null
step "release build"
cmake --build "$release" -j "$jobs"
step "release tests"
# Without the sanitizers the tests spend more time waiting on the programs they
# start and on the virtual display than computing: twice as many run at once.
ctest --test-dir "$release" --output-on-failure -j "$((jobs * 2))" "$@" || failed+=("release tests")

# The two configurations built by hand, by their own scripts, as far as shows
# that they build: every kind of target there compiles with a precompiled
# header made with that configuration's flags, and a target whose flags differ
# from its header's fails at once. Coverage-guided fuzzing: one fuzz target
# (the sanitizer options and the library it links with it) for a few seconds.
# ThreadSanitizer: the suite peer and its tests, without the long hammer runs.
step "coverage fuzz build: tools/fuzz-long.sh, one target"
FUZZ_JOBS=1 bash "$root/tools/fuzz-long.sh" 5 '^platform_registry_fuzz$' || failed+=("coverage fuzz build")
step "ThreadSanitizer build and tests: tools/tsan.sh, without the long hammer runs"
LONG_RUNS=0 bash "$root/tools/tsan.sh" || failed+=("ThreadSanitizer build and tests")

step "done"
if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "all passed: layer check, tests with sanitizers, release tests," \
  "the coverage fuzz build (one target) and the ThreadSanitizer build and tests"
