#!/bin/bash
# Sets everything up (see setup.sh) and runs every check headless: the unit
# tests in the Release build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

BUILD_DIR=build-asan bash scripts/setup.sh -DCMAKE_BUILD_TYPE=Debug -DRD_SANITIZE=ON -DRD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

if [ -f tools/fuzz/run.sh ]; then
  bash tools/fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
