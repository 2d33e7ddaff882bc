#!/usr/bin/env bash
# Fuzzes the settings reader and the script reader with libFuzzer (clang) in build-fuzz/.
# Each target runs FUZZ_SECONDS (default 20) from the checked-in seed corpus; new inputs
# go to build-fuzz/corpus/, crashes to build-fuzz/crashes/. A long run:
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"

case "$seconds" in
  ''|*[!0-9]*|0) echo "fuzz: FUZZ_SECONDS must be a whole number of seconds above 0, not '$seconds'" >&2; exit 2 ;;
esac
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing (Debian: clang libclang-rt-14-dev)" >&2
  exit 1
fi

echo "fuzz: $build/ (clang, libFuzzer + ASan + UBSan)"
mkdir -p "$build"
CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_FUZZ=ON \
  -DPW_TESTS=OFF -DPW_BENCH=OFF -DPW_WINDOW=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$jobs" --target fuzz_settings fuzz_script

# LeakSanitizer cannot run under ptrace or in some containers; there leaks are not checked.
leaks=1
if ! ASAN_OPTIONS=detect_leaks=1 "$build/fuzz_script" -runs=1 >"$build/lsan-probe.txt" 2>&1; then
  if grep -q "LeakSanitizer" "$build/lsan-probe.txt"; then
    echo "fuzz: LeakSanitizer does not work here; leak checks are off"
    leaks=0
  fi
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=$leaks}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
status=0
for target in settings script; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz: fuzz_$target for ${seconds} s"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -artifact_prefix="$crashes/" -print_final_stats=1 \
      "$corpus" "tests/fuzz/corpus/$target" >"$build/fuzz_$target.log" 2>&1; then
    echo "fuzz: fuzz_$target FAILED; the input is in $crashes/, the log in $build/fuzz_$target.log" >&2
    tail -n 40 "$build/fuzz_$target.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$build/fuzz_$target.log" | tail -n 2 || true
  fi
done
[ "$status" -eq 0 ] && echo "fuzz: all passed"
exit "$status"
