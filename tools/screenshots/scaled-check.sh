#!/bin/bash
# Checks that the enlarged picture is exactly the game's 320x240 screen with
# sharp pixels. Under a private X server of 1280x960 the real game runs
# twice from a fresh folder: enlarged 4 times (its own choice for the whole
# desktop) and not at all (RAINBOWDROPS_SCALE=1, centred in black). In each run the same moments
# are shot: the help window of a first start, the paused play screen and the
# new-game question over it. Each 4x shot must equal the 1x shot enlarged by
# ImageMagick's point filter, pixel for pixel, and the border around the 1x
# picture must be black. In the 4x run Alt+Enter then switches to the window
# (3 times, centred, black around it) and back, and both pictures are
# checked against the 1x question the same way.
#
#   tools/screenshots/scaled-check.sh [BUILD_DIR] [OUT_DIR] [REFERENCE_DIR]
#
# BUILD_DIR holds bin/rainbowdrops and bin/data.dat (default: build);
# the shots and differences go to OUT_DIR (default: BUILD_DIR/screenshots/scaled).
# With REFERENCE_DIR, the OUT_DIR of an earlier run (on another media
# library), the 1x shots must also equal that run's, pixel for pixel.
# Relative folders are taken from the repository's top.
# Exits 0 when everything matches, 1 on a mismatch, 2 when it cannot run.
# Needs Xvfb, xdotool and ImageMagick (Debian: xvfb xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/screenshots/xserver.sh
build=${1:-build}
out=${2:-$build/screenshots/scaled}
reference=${3:-}
game="$build/bin/rainbowdrops"
data="$build/bin/data.dat"

for tool in Xvfb xdotool import compare convert; do
  command -v $tool >/dev/null || { echo "scaled-check: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
for file in "$game" "$data"; do
  [ -f "$file" ] || { echo "scaled-check: $file is missing; build the game and its data first" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d /tmp/rd_scaled.XXXXXX)

stop_on_exit

start_xserver scaled-check 1280x960 "$work"
# No falling back on another driver when the server cannot be reached.
export SDL_VIDEODRIVER=x11

# Screen position (x, y) as a display position at factor k placed at (ox, oy):
# the middle of the pixel's block.
at() { echo $(( $4 + $1 * $3 + $3 / 2 )) $(( $5 + $2 * $3 + $3 / 2 )); }

shot() { import -window root "$1"; }

# Waits until the program in folder $1 has shown something other than black.
wait_picture() {
  for _ in $(seq 100); do
    shot "$work/probe.png"
    [ "$(convert "$work/probe.png" -format '%[fx:maxima]' info:)" != "0" ] && return 0
    sleep 0.2
  done
  echo "scaled-check: the game showed nothing; its output:" >&2
  tail -5 "$1/stdout.txt" >&2 2>/dev/null || true
  return 1
}

# One run of the game at factor k (picture at ox, oy) from a fresh folder:
# the help window of a first start (after the 3 s intro), the level map
# left at once for the play screen, paused in the same burst of keys so that
# the game runs no frame and both runs show the same moment, then the
# new-game question over it. In the 4x run Alt+Enter then switches to the
# window and back with the question up (it keeps the game paused).
run() {
  local k=$1 ox=$2 oy=$3 tag=$4
  local folder="$work/run$tag/bin"
  mkdir -p "$folder"
  cp "$game" "$data" "$folder/"
  # The 4x run lets the game choose (4 is the largest factor for a
  # 1280x960 desktop); the 1x run forces its factor.
  if [ "$k" = 1 ]; then
    (cd "$folder" && RAINBOWDROPS_SCALE=1 exec ./rainbowdrops) &
  else
    (cd "$folder" && unset RAINBOWDROPS_SCALE && exec ./rainbowdrops) &
  fi
  gpid=$!
  # Keep the pointer away from every control while the picture settles.
  xdotool mousemove $(at 2 236 "$k" "$ox" "$oy")
  wait_picture "$folder" || return 1
  sleep 5
  shot "$out/help-x$tag.png"
  xdotool key Escape
  sleep 2
  xdotool key Escape space
  sleep 1.5
  shot "$out/play-x$tag.png"
  # The new-game button.
  xdotool mousemove $(at 300 112 "$k" "$ox" "$oy")
  sleep 0.5
  xdotool click 1
  sleep 1.5
  shot "$out/dialog-x$tag.png"
  if [ "$tag" = 4 ]; then
    xdotool key alt+Return
    sleep 2
    shot "$out/dialog-window.png"
    # Without a window manager the keys go to the window under the pointer:
    # into the window, on a spot where nothing reacts to it.
    xdotool mousemove $(at 2 236 3 160 120)
    sleep 0.5
    xdotool key alt+Return
    sleep 2
    shot "$out/dialog-back.png"
  fi
  kill "$gpid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$gpid" 2>/dev/null || true
  wait "$gpid" 2>/dev/null || true
  gpid=""
  cp "$folder/stdout.txt" "$out/stdout-x$tag.txt" 2>/dev/null || true
}

run 4 0 0 4
run 1 480 360 1

failures=0
# Compares region (WxH+X+Y) of a shot with the 1x picture enlarged k times.
check() {
  local name=$1 shot=$2 k=$3 region=$4 reference=$5
  local size=$((320 * k))x$((240 * k))
  convert "$reference" -crop 320x240+480+360 +repage -filter point -resize "$size" "$work/expected.png"
  convert "$shot" -crop "$region" +repage "$work/actual.png"
  local differ
  differ=$(compare -metric AE "$work/expected.png" "$work/actual.png" "$out/diff-$name.png" 2>&1 >/dev/null || true)
  if [ "$differ" = "0" ]; then
    echo "scaled-check: $name matches"
  else
    echo "scaled-check: $name differs from the 1x shot enlarged: $differ pixels (see $out/diff-$name.png)"
    failures=$((failures + 1))
  fi
}
# The picture in region (X0,Y0 X1,Y1 inclusive) must sit in black.
border() {
  local name=$1 shot=$2 rectangle=$3
  local lit
  lit=$(convert "$shot" -fill black -draw "rectangle $rectangle" -format '%[fx:maxima]' info:)
  if [ "$lit" = "0" ]; then
    echo "scaled-check: $name border is black"
  else
    echo "scaled-check: $name border is not black"
    failures=$((failures + 1))
  fi
}

for screen in help play dialog; do
  border "$screen-x1" "$out/$screen-x1.png" "480,360 799,599"
  check "$screen" "$out/$screen-x4.png" 4 1280x960+0+0 "$out/$screen-x1.png"
done
# The window is 960x720, centred on the desktop.
border dialog-window "$out/dialog-window.png" "160,120 1119,839"
check dialog-window "$out/dialog-window.png" 3 960x720+160+120 "$out/dialog-x1.png"
check dialog-back "$out/dialog-back.png" 4 1280x960+0+0 "$out/dialog-x1.png"

if [ -n "$reference" ]; then
  for screen in help play dialog; do
    differ=$(compare -metric AE "$reference/$screen-x1.png" "$out/$screen-x1.png" "$out/diff-$screen-reference.png" 2>&1 >/dev/null || true)
    if [ "$differ" = "0" ]; then
      echo "scaled-check: $screen equals the reference run"
    else
      echo "scaled-check: $screen differs from the reference run in $reference: $differ pixels (see $out/diff-$screen-reference.png)"
      failures=$((failures + 1))
    fi
  done
fi

if [ $failures -ne 0 ]; then
  echo "scaled-check: $failures check(s) failed"
  exit 1
fi
echo "scaled-check: all pictures match"
