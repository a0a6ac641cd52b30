#!/bin/bash
# Installs the Debian packages the game, its tests and its checks need (only
# those missing), then configures and builds everything in Release: the
# game, its data, the tests, the benchmarks and the drivers. Safe to run
# again. Extra arguments go to CMake (after the defaults, so they win).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

install_missing "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

BUILD_DIR=${BUILD_DIR:-build}
# Tests and benchmarks are named, so that a folder play.sh configured
# without them gets them back.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DRD_TESTS=ON -DRD_BENCH=ON "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
