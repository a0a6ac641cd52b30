#!/bin/bash
# Runs the headless test suite and the scaled screenshot check a second time
# on sdl12-compat, the SDL 1.2 interface built over SDL2 that newer Debian
# releases ship in place of SDL 1.2. Its library is taken from its Debian
# package, extracted into the build folder and loaded through
# LD_LIBRARY_PATH; the system's own SDL 1.2 stays installed untouched.
#
#   scripts/compat-test.sh            (build folder: build, or $BUILD_DIR)
#
# Expects a finished build (scripts/setup.sh) and a release whose package
# archive ships sdl12-compat (Debian 12 or later); fails without either.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PACKAGE=libsdl1.2-compat   # the binary package of the source package sdl12-compat
CACHE="$BUILD_DIR/sdl12-compat"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

if [ ! -x "$BUILD_DIR/bin/rainbowdrops" ]; then
  echo "compat-test: $BUILD_DIR/bin/rainbowdrops is missing; build first (scripts/setup.sh)" >&2
  exit 2
fi

candidate() { apt-cache policy "$PACKAGE" 2>/dev/null | awk '/Candidate:/ {print $2; exit}'; }
version=$(candidate)
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
  $SUDO apt-get update -qq || true
  version=$(candidate)
fi
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
  echo "compat-test: the package archive of this system has no $PACKAGE (sdl12-compat);" >&2
  echo "compat-test: the sdl12-compat run needs a release that ships it (Debian 12 or later)." >&2
  exit 1
fi

# SDL2's runtime, which sdl12-compat loads.
if ! dpkg-query -W -f='${Status}' libsdl2-2.0-0 2>/dev/null | grep -q "install ok installed"; then
  echo "compat-test: installing libsdl2-2.0-0"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libsdl2-2.0-0
fi

mkdir -p "$CACHE"
deb=$(find "$CACHE" -maxdepth 1 -name "${PACKAGE}_${version//:/%3a}_*.deb" -print -quit)
if [ -z "$deb" ]; then
  echo "compat-test: downloading $PACKAGE $version"
  (cd "$CACHE" && apt-get download "$PACKAGE=$version" 2>&1 | grep -v "^W: Download is performed unsandboxed" || true)
  deb=$(find "$CACHE" -maxdepth 1 -name "${PACKAGE}_*.deb" -print -quit)
fi
if [ -z "$deb" ]; then
  echo "compat-test: could not download $PACKAGE $version" >&2
  exit 1
fi
rm -rf "$CACHE/root"
dpkg-deb -x "$deb" "$CACHE/root"
lib=$(find "$CACHE/root" -name 'libSDL-1.2.so.0' -printf '%h\n' -quit)
if [ -z "$lib" ]; then
  echo "compat-test: $deb holds no libSDL-1.2.so.0" >&2
  exit 1
fi
lib=$(cd "$lib" && pwd)

# Make sure the game really loads the compatibility library.
loaded=$(LD_LIBRARY_PATH="$lib" ldd "$BUILD_DIR/bin/rainbowdrops" | awk '/libSDL-1.2.so.0/ {print $3}')
case "$loaded" in
  "$lib"/*) echo "compat-test: the game loads $loaded ($PACKAGE $version)";;
  *) echo "compat-test: the game would load '$loaded', not the library in $lib" >&2; exit 1;;
esac

# Both steps run even when the first fails, so that one run shows both.
status=0
echo "compat-test: headless test suite on sdl12-compat"
LD_LIBRARY_PATH="$lib" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" || status=1

# The same game shot on the system's SDL 1.2 first: on sdl12-compat it must
# look the same, not only enlarge the same.
shots="$BUILD_DIR/screenshots"
echo "compat-test: scaled screenshot check on SDL 1.2"
bash tools/screenshots/scaled-check.sh "$BUILD_DIR" "$shots/scaled-sdl12" || status=1
echo "compat-test: scaled screenshot check on sdl12-compat"
LD_LIBRARY_PATH="$lib" bash tools/screenshots/scaled-check.sh "$BUILD_DIR" "$shots/scaled-compat" \
  "$shots/scaled-sdl12" || status=1

if [ $status -ne 0 ]; then
  echo "compat-test: FAILED on sdl12-compat (see above)"
else
  echo "compat-test: sdl12-compat behaves as SDL 1.2"
fi
exit $status
