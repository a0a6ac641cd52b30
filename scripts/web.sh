#!/bin/bash
# Builds the game as a web page in build-web/ (index.html, page.js,
# rainbowdrops.js, .wasm and .data, the manifest, the icons and the service
# worker sw.js, each with its compressed copies) with Debian's emscripten,
# and its rules and saved-game tests for node. Installs the Debian packages
# it needs when they are missing. The game data comes from the desktop
# build's own generator and packer (built in build/ when missing); every
# music track is rendered from MIDI to OGG Vorbis for the page. Nothing is
# downloaded but Debian packages. Safe to run again.
#
#   bash scripts/web.sh            # then serve build-web/ and open index.html
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config python3
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libstb-dev libgtest-dev
  emscripten timidity freepats vorbis-tools chromium chromium-driver brotli
)
. scripts/packages.sh
install_missing "${PACKAGES[@]}"

NATIVE=${NATIVE_BUILD_DIR:-build}
WEB=${WEB_BUILD_DIR:-build-web}
TITLE=${RD_TITLE:-RainbowDrops}
JOBS=$(nproc)

# Debian's emcc runs its tools with Debian's node modules and Python; the
# sanity check on every call only costs time.
export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3 EMCC_SKIP_SANITY_CHECK=1

# The desktop build's generator, packer, icons and frame driver.
if [ ! -f "$NATIVE/CMakeCache.txt" ]; then
  cmake -S . -B "$NATIVE" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$NATIVE" -j "$JOBS" --target gamedata rdicons rdframes

# The page's data: the generated files with each MIDI track as OGG Vorbis
# (mono, 22050 Hz, the mixer's rate), packed like the desktop's archive.
data="$WEB/data"
rm -rf "$data/200"
mkdir -p "$data"
cp -r "$NATIVE/200" "$data/200"
rm -f "$data"/200/midi/*.mid
for midi in "$NATIVE"/200/midi/*.mid; do
  [ -e "$midi" ] || continue
  name=$(basename "$midi" .mid)
  ogg="$data/200/midi/$name.ogg"
  wav="$data/$name.wav"
  timidity -Ow -c /etc/timidity/freepats.cfg -s 22050 -o "$wav" "$midi" >/dev/null 2>&1
  oggenc -Q -q -1 --downmix -o "$ogg" "$wav"
  rm -f "$wav"
done
# The page reads its archive while it downloads, so the archive lays its
# files out in the order the program first reads them in a first session
# (the page test's script, run headless by the desktop program).
"$NATIVE/tools/rdpack" pack "$data/200" "$data/data.dat.new" "$TITLE"
grep -v '^frame' tests/web/frames.txt >"$data/session.txt"
rm -rf "$data/frames"
mkdir -p "$data/frames"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$NATIVE/tools/rdframes" "$data/data.dat.new" "$data/session.txt" "$data/frames" "$data/read-order.txt" \
  >"$data/session.log" 2>&1 || { cat "$data/session.log"; exit 1; }
"$NATIVE/tools/rdpack" pack "$data/200" "$data/data.dat.new" "$TITLE" "$data/read-order.txt"
# Only a changed archive makes the page link again.
if ! cmp -s "$data/data.dat.new" "$data/data.dat"; then
  mv "$data/data.dat.new" "$data/data.dat"
else
  rm -f "$data/data.dat.new"
fi

data_abs=$(cd "$data" && pwd)/data.dat
icon_abs=$(cd "$NATIVE" && pwd)/icons/32x32/rainbowdrops.png
icon_dir=$(cd "$NATIVE" && pwd)/web-icons
emcmake cmake -S . -B "$WEB" -DCMAKE_BUILD_TYPE=Release -DRD_DATA=OFF -DRD_BENCH=OFF \
  -DRD_TITLE="$TITLE" -DRD_WEB_DATA="$data_abs" -DRD_WEB_ICON="$icon_abs" -DRD_WEB_ICON_DIR="$icon_dir" >/dev/null
cmake --build "$WEB" -j "$JOBS" --target rainbowdrops rd_web_files test_storage test_game
echo "The page is in $WEB/: serve that folder over HTTP and open index.html."
