#!/usr/bin/env bash
# The test command: the packages, a build with warnings as errors and every test, then the
# same tests built with AddressSanitizer and UBSan, where any report fails the run, brief
# fuzzing, and last the browser build with its unit tests under node.
# Works without a display: the tests that need a window skip themselves.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

bash scripts/setup.sh

echo "test: build/ (RelWithDebInfo, warnings are errors)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "test: build-asan/ (AddressSanitizer + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_WERROR=ON -DPW_SANITIZE=ON -DPW_BENCH=OFF
cmake --build build-asan -j"$jobs"

# LeakSanitizer cannot run under ptrace or in some containers; there it would fail every
# test for its own sake, so leaks are checked only where it works.
leaks=1
if ! ASAN_OPTIONS=detect_leaks=1 build-asan/pondwords --version >/dev/null 2>build-asan/lsan-probe.txt; then
  if grep -q "LeakSanitizer" build-asan/lsan-probe.txt; then
    echo "test: LeakSanitizer does not work here; leak checks are off"
    leaks=0
  fi
fi
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=${leaks}:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "test: fuzzing the settings and script readers briefly"
FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash scripts/fuzz.sh

echo "test: build-web/ (emscripten; the unit tests under node)"
JOBS="$jobs" bash scripts/web.sh test

echo "test: all passed"
