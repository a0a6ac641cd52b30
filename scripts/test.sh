#!/bin/bash
# Sets everything up (see setup.sh) and runs every check headless: the unit
# tests in the Release build, an install into a staging folder and the .deb
# package, the web page (web.sh) in headless chromium, the same tests under
# AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

bash scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

# Install layout, per-user files, desktop entry, metadata and the .deb package.
bash scripts/install-test.sh

# The enlarged picture under Xvfb, then the whole suite and the same pictures
# again on sdl12-compat (the SDL 1.2 interface over SDL2).
bash scripts/compat-test.sh

# The real program's screens under Xvfb, checked against the layout.
bash tools/screenshots/check.sh build

# The game as a web page (scripts/web.sh): its rules and saved-game tests
# under node, then the page in headless chromium, frame for frame against
# the desktop program.
bash scripts/web.sh
ctest --test-dir build-web --output-on-failure
python3 tests/web/browser_test.py --web build-web --native build

# The sanitizer build carries its leak suppressions (tools/sanitizers/lsan.supp).
BUILD_DIR=build-asan bash scripts/setup.sh -DCMAKE_BUILD_TYPE=Debug -DRD_SANITIZE=ON -DRD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

# A bounded soak (about five minutes) of the real main window and game under
# the sanitizers; the full run is SOAK_TICKS=200000 or more.
ASAN_OPTIONS=detect_leaks=1 build-asan/tools/rdsoak --ticks "${SOAK_TICKS:-150000}" --seed 1 --quiet

bash tools/fuzz/run.sh "${FUZZ_SECONDS:-36}"
