#!/bin/bash
# Checks that the real game shows its screens as laid out: under a private X
# server of the screen's size the game starts from a fresh folder and shows
# the intro, the help of a first start, the level map, the play screen with
# the first level's drops and the options dialog; then it starts again with
# a staged saved game (rdshots stage ring) and shows the play screen with a
# ring of six colours. Each is awaited by taking screenshots until it is
# there (or a time limit passes) and checked by rdshots: the pictures of the
# game's archive at the places the clip table, the field's grid and the
# dialog's centring give, the bottom row of drops clear of the grass and the
# bar, and each of the ring's colours apart from the others. A broken
# layout, a picture that is missing or a screen that never comes fails.
#
#   tools/screenshots/check.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR holds bin/rainbowdrops, bin/data.dat and tools/rdshots (default:
# build); the last shot of each screen goes to OUT_DIR (default:
# BUILD_DIR/screenshots/check). Relative folders are taken from the
# repository's top. Exits 0 when every screen is right, 1 when one is not,
# 2 when the check cannot run. Needs Xvfb, xdotool and ImageMagick (Debian:
# xvfb xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/screenshots/xserver.sh
build=${1:-build}
out=${2:-$build/screenshots/check}
game="$build/bin/rainbowdrops"
data="$build/bin/data.dat"
shots="$build/tools/rdshots"

for tool in Xvfb xdotool import; do
  command -v $tool >/dev/null || { echo "check: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 2; }
done
for file in "$game" "$data" "$shots"; do
  [ -f "$file" ] || { echo "check: $file is missing; build the game, its data and rdshots first" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
shots=$(cd "$(dirname "$shots")" && pwd)/rdshots
work=$(mktemp -d /tmp/rd_check.XXXXXX)

stop_on_exit

# rdshots reads the archive headless; the game itself gets the X server.
export SDL_AUDIODRIVER=dummy
point() { SDL_VIDEODRIVER=dummy "$shots" point "$1"; }

# A screen of the game's own size: full screen, the picture is the screen.
start_xserver check 320x240 "$work"

mkdir -p "$work/game/bin"
cp "$game" "$data" "$work/game/bin/"
away=$(point away)
xdotool mousemove $away
launch() {
  (cd "$work/game/bin" && SDL_VIDEODRIVER=x11 exec ./rainbowdrops) &
  gpid=$!
}
launch

failures=0
# Takes shots until rdshots finds the screen (or seconds pass); the last
# shot and rdshots' report stay in OUT_DIR.
await() {
  local screen=$1 seconds=$2 tries
  tries=$((seconds * 4))
  for _ in $(seq "$tries"); do
    if ! kill -0 "$gpid" 2>/dev/null; then
      echo "check: the game ended before showing the $screen screen; its output:" >&2
      tail -20 "$work/game/bin/stdout.txt" >&2 2>/dev/null || true
      exit 1
    fi
    import -window root "$work/shot.png" 2>/dev/null || { sleep 0.25; continue; }
    if SDL_VIDEODRIVER=dummy "$shots" check "$screen" "$work/shot.png" >"$work/report.txt" 2>&1; then
      cp "$work/shot.png" "$out/$screen.png"
      cp "$work/report.txt" "$out/$screen.txt"
      echo "check: $screen screen is right"
      return 0
    fi
    sleep 0.25
  done
  cp "$work/shot.png" "$out/$screen.png" 2>/dev/null || true
  cp "$work/report.txt" "$out/$screen.txt" 2>/dev/null || true
  echo "check: the $screen screen did not show as laid out within $seconds s (see $out/$screen.png):"
  grep -v "^rdshots: ok" "$out/$screen.txt" || true
  failures=$((failures + 1))
  return 1
}

click() {
  xdotool mousemove $1 $2 click 1
  xdotool mousemove $away
}

# The intro, then the help of a first start over the main window.
await intro 20 || true
if await help 40; then
  click $(point help-ok)
fi
# The level map of the first level; Enter starts it.
if await map 20; then
  xdotool key Return
fi
# The play screen once the first level's drops have landed.
if await play 40; then
  click $(point options)
  if await options 20; then
    click $(point options-cancel)
  fi
fi

# A resumed game whose ring holds six colours over full bottom rows: the
# game quits (saving its own game), the staged one takes its place, and the
# game starts again with it.
xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$gpid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$gpid" 2>/dev/null || true
wait "$gpid" 2>/dev/null || true
if SDL_VIDEODRIVER=dummy "$shots" stage ring "$work/game/bin" >"$work/stage.txt" 2>&1; then
  xdotool mousemove $away
  launch
  # The help may come first again (it was only closed, not turned off).
  for _ in $(seq 40); do
    import -window root "$work/shot.png" 2>/dev/null || { sleep 0.25; continue; }
    if SDL_VIDEODRIVER=dummy "$shots" check help "$work/shot.png" >/dev/null 2>&1; then
      click $(point help-ok)
      break
    fi
    SDL_VIDEODRIVER=dummy "$shots" check map "$work/shot.png" >/dev/null 2>&1 && break
    sleep 0.25
  done
  if await map 20; then
    xdotool key Return
  fi
  await ring 20 || true
else
  echo "check: the staged game could not be written:"
  cat "$work/stage.txt"
  failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
  echo "check: $failures screen(s) failed"
  exit 1
fi
echo "check: every screen is laid out as expected"
