#!/bin/bash
# Installs what building and playing need (only the packages missing),
# builds the game and generates its data in Release, then starts it. The
# first run takes a few minutes; later runs only rebuild what changed.
# Tests and benchmarks are left to scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
BUILD_DIR=${BUILD_DIR:-build}
say() { echo "==> $*"; }
# Shows the build's percentage on one line.
progress() {
  local line
  while IFS= read -r line; do
    case $line in \[*%\]*) printf '\r    %s' "${line%%]*}]" ;; esac
  done
  echo
}

say "Rainbow Drops: setting up, then the game starts (the first run takes a few minutes)"
say "Checking the Debian packages the game needs"
install_missing "${PLAY_PACKAGES[@]}"

if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  # A folder set up before (by this script or by the tests) keeps its
  # choices; only the game is built here.
  say "Configuring the build in $BUILD_DIR"
  cmake -S . -B "$BUILD_DIR" >/dev/null
else
  say "Configuring a new build in $BUILD_DIR (the game only, no tests)"
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DRD_TESTS=OFF -DRD_BENCH=OFF >/dev/null
fi

say "Building the game and generating its pictures, sounds and music"
log="$BUILD_DIR/play-build.log"
say "(the compiler's output goes to $log)"
if ! cmake --build "$BUILD_DIR" -j "$(nproc)" --target rainbowdrops 2>&1 | tee "$log" | progress; then
  tail -30 "$log" >&2
  echo "The build failed; see $log" >&2
  exit 1
fi

say "Starting the game: $BUILD_DIR/bin/rainbowdrops"
exec "$BUILD_DIR/bin/rainbowdrops"
