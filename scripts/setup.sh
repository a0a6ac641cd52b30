#!/bin/bash
# Installs the Debian packages the game needs (only those missing), then
# configures and builds it in Release, which also generates and packs the
# game data. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  timidity freepats
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  clang libclang-rt-14-dev
  libcairo2-dev libgif-dev libstb-dev libfreetype-dev fonts-dejavu-core
  xvfb xdotool imagemagick
)

. scripts/packages.sh
install_missing_packages "${PACKAGES[@]}"

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
