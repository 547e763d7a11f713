#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# every test there. The programs the tests start (cirrodyn, nubilo, the tools) are the sanitized
# ones and take the same options from the environment. Every finding, in a test program or a
# program it started, ends that program and is written to build-asan/sanitizer-reports; any
# report there fails the run, even one whose test passed. CI runs this after tools/run-tests.sh;
# by hand it is the same command; its arguments go to ctest (-R Startup runs those tests only).
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set the jobs, and
# CMAKE_CXX_COMPILER_LAUNCHER=ccache at the first configure builds through ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${BUILD_DIR:-build-asan}")
reports="$build/sanitizer-reports"

# Reports to files, not the error output: a test may read its programs' error output or leave
# it unread, and a finding in any of them fails the run all the same. UBSan writes its own
# message to the error output whatever log_path says, so its stop is an abort, which ASan then
# reports to the file with the stack through the finding.
# The leak check at exit scans the dynamic TLS blocks it saw handed out, and now and then takes a
# stale one for a block: its tracer then faults ("Tracer caught signal 11", "LeakSanitizer has
# encountered a fatal error") in a program that leaked nothing. Untracked, those blocks are heap
# memory like any other and are scanned as such.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:handle_abort=1:intercept_tls_get_addr=0:log_path=$reports/asan"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizer-suppressions.txt:print_suppressions=0"

said_reports() {
  local found
  found=$(find "$reports" -type f -size +0 2>/dev/null)
  if [ -n "$found" ]; then
    # One finding in a program a test starts many times makes many reports: the first few.
    head -n 5 <<<"$found" | xargs cat >&2
    echo "Sanitizers: $(wc -l <<<"$found") reports in $reports; any finding fails the run." >&2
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
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" "$@"
