#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# every test there. The programs the tests start (cirrodyn, nubilo, the tools) are the sanitized
# ones and take the same options from the environment. Every finding, in a test program or a
# program it started, ends that program and is written to build-asan/sanitizer-reports; any
# report there fails the run, even one whose test passed. CI runs this after tools/run-tests.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-asan}
reports="$PWD/$build/sanitizer-reports"

# Reports to files, not the error output: tests read what their programs say there, and a
# program killed at a test's end would take its report with it.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizer-suppressions.txt:print_suppressions=0"

said_reports() {
  if compgen -G "$reports/*" >/dev/null; then
    cat "$reports"/* >&2
    echo "Sanitizers: the findings above fail the run (reports in $reports)." >&2
    exit 1
  fi
}
trap said_reports EXIT
rm -rf "$reports"
mkdir -p "$reports"

# Warnings are the normal build's to stop on; the sanitizers' instrumentation gives the
# optimiser's warnings false cases.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCIRRODYN_SANITIZE=ON >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
