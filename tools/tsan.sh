#!/usr/bin/env bash
# Builds the suite peer and its tests with ThreadSanitizer and runs them: the
# peer's tests (each case with the peer as a process of its own, the small
# hammer runs among them), then the long hammer runs (many honest viewers;
# honest viewers among silent, vanishing, piecewise and half-closing ones;
# viewers that ask for reports inside their reports' call backs, some of them
# vanishing) against a ThreadSanitizer build of the peer.
#
#   tools/tsan.sh [ctest arguments]
#
# LONG_RUNS=0 leaves out the long hammer runs (CI does).
# Builds in build/tsan (clang, optimised, file and line debug information);
# JOBS sets the parallelism. Every process writes its ThreadSanitizer reports
# to build/tsan/tsan-reports/report.<pid> (the tests end the peers they start
# with a signal, so a report of theirs would not fail a test). Exits non-zero
# when a test failed or any process wrote a report.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$root/build/tsan"
reports="$build/tsan-reports"
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 log_path=$reports/report ${TSAN_OPTIONS:-}"

cmake -S "$root" -B "$build" -G Ninja "${tsan_options[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target z5suitepeer suite_peer_tests

failed=()
echo "== the suite peer's tests"
ctest --test-dir "$build" --output-on-failure -j "$jobs" -R 'suite_peer' "$@" || failed+=("tests")
if [[ "${LONG_RUNS:-1}" != 0 ]]; then
  echo "== long hammer runs"
  python3 "$root/tests/platform/suite/peer_hammer_test.py" "$build/bin/z5suitepeer" \
    "$build/testtmp/tsan_hammer" --full honest mixed nested || failed+=("hammer")
fi

if compgen -G "$reports/report.*" >/dev/null; then
  echo "ThreadSanitizer reports:" $(ls "$reports")
  failed+=("reports in $reports")
fi

if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED with ThreadSanitizer: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "all passed with ThreadSanitizer"
