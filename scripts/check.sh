#!/bin/bash
# The quick check before a commit: the include order of the layers, then an
# incremental build of everything (the game, its data, the tests and the
# maintainers' tools) and the whole unit test suite, headless. The full
# check of CI (install, package, screenshots, web page, sanitizers, fuzzers)
# is scripts/test.sh.
#
#   scripts/check.sh            (build folder: build, or $BUILD_DIR)
#
# A new build folder is configured in Release with the tests and without
# the benchmarks; a folder set up before keeps its choices, with the tests
# switched on. The packages are installed by scripts/setup.sh (or test.sh);
# a missing one stops the configuration with its name.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
say() { echo "==> $*"; }

start=$SECONDS
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DRD_TESTS=ON >/dev/null
else
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DRD_TESTS=ON -DRD_BENCH=OFF >/dev/null
fi

# First, as it needs no build: no #include points up the layer order.
say "Layer order of the includes"
ctest --test-dir "$BUILD_DIR" --output-on-failure -R '^layer_includes' >"$BUILD_DIR/check-layers.log" 2>&1 || {
  cat "$BUILD_DIR/check-layers.log" >&2
  exit 1
}

say "Building in $BUILD_DIR"
cmake --build "$BUILD_DIR" -j "$JOBS" >"$BUILD_DIR/check-build.log" 2>&1 || {
  grep -E -B2 -A8 "error|Error" "$BUILD_DIR/check-build.log" | head -80 >&2
  echo "check: the build failed; the whole log is $BUILD_DIR/check-build.log" >&2
  exit 1
}

say "Unit tests"
log="$BUILD_DIR/check-tests.log"
if ! ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" >"$log" 2>&1; then
  grep -v -E "Test +#[0-9]+: .* Passed " "$log" >&2
  echo "check: tests failed; the whole log is $log" >&2
  exit 1
fi
grep -E "tests passed|Total Test time" "$log"

say "Passed in $((SECONDS - start)) s"
