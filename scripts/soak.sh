#!/usr/bin/env bash
# The soak: SOAK_SECONDS (default 3600) of game time headless as fast as it goes, with the
# built-in player and random input; prints the peaks of resident memory and scene objects
# and whether they level off.   SOAK_SECONDS=3600 bash scripts/soak.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${SOAK_BUILD_DIR:-build}"
jobs="${SOAK_BUILD_JOBS:-$(nproc)}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPW_WERROR=ON -DPW_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target bench_soak
"$build/bench_soak"
