#!/bin/bash
# Takes screenshots of the real game under a private X server: the intro,
# the help at the first start, the level map, the play screen, the options
# dialog, the new-game question, the pause text and a lost level's game-over
# screen.
#
#   tools/screenshots/take.sh [BUILD_DIR] [OUT_DIR]
#
# BUILD_DIR (default: build) must hold bin/rainbowdrops, bin/data.dat and
# the loose pictures in 200/ (cmake --build BUILD_DIR --target rainbowdrops
# gamedata). The game runs from a copy in a temporary folder, so it starts
# with fresh settings and no saved game. Screenshots go to OUT_DIR
# (default: BUILD_DIR/screenshots), one PNG per screen. Needs xvfb, xdotool
# and imagemagick, and the xplay.sh driver (XPLAY, default
# /work/shared/tools/xplay.sh).
set -eu
build=${1:-build}
out=${2:-$build/screenshots}
xplay=${XPLAY:-/work/shared/tools/xplay.sh}
gameover=$build/200/Interface/MainWindow/gameover.gif

for file in "$build/bin/rainbowdrops" "$build/bin/data.dat" "$gameover"; do
  [ -f "$file" ] || { echo "take.sh: $file is missing" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
game=$(mktemp -d /tmp/rd_shots_XXXXXX)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/bin"
cp "$build/bin/rainbowdrops" "$build/bin/data.dat" "$game/bin/"

# Screen positions (centres) of what is clicked, from the clip table rows
# and the generated pictures' frame sizes.
help_ok="302 230"
map_ok="232 212"
new_game="301 113"
options="294 136"
options_cancel="140 204"
message_no="208 156"
cloud="144 42"

# The game-over picture lies at (51, 84); a pixel of its plain panel tells
# whether it is on the screen.
probe_x=10
probe_y=22
rgb() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
panel=$(rgb "$gameover" $probe_x $probe_y)
# Two colours "R G B" within 8 of each other in every channel.
near_rgb() {
  local a=($1) b=($2) i d
  for i in 0 1 2; do
    d=$(( ${a[$i]} - ${b[$i]} ))
    [ ${d#-} -le 8 ] || return 1
  done
}
is_game_over() { near_rgb "$(rgb "$1" $((51 + probe_x)) $((84 + probe_y)))" "$panel"; }
# A pixel of the ground beside the drops box while a level runs.
ground_x=206
ground_y=230

# Waits until a screenshot has been written completely (the driver may
# still be working through the earlier actions).
wait_shot() {
  local size=-1 now
  for _ in $(seq 600); do
    if [ -f "$1" ]; then
      now=$(stat -c %s "$1")
      [ "$now" = "$size" ] && convert "$1" -format '%w' info: >/dev/null 2>&1 && return 0
      size=$now
    fi
    sleep 0.1
  done
  return 1
}

actions() {
  echo "sleep 1.5";  echo "shot $out/01-intro.png"
  echo "sleep 5";    echo "shot $out/02-help.png"
  echo "click $help_ok"
  echo "sleep 1";    echo "shot $out/03-map.png"
  echo "click $map_ok"
  echo "sleep 6";    echo "shot $out/04-play.png"
  echo "click $options"
  echo "sleep 0.5";  echo "shot $out/05-options.png"
  echo "click $options_cancel"
  echo "sleep 0.5";  echo "click $new_game"
  echo "sleep 0.5";  echo "shot $out/06-new-game.png"
  echo "click $message_no"
  echo "sleep 0.5";  echo "key space"
  echo "sleep 0.5";  echo "shot $out/07-pause.png"
  echo "key a"
  # Tapping the cloud again and again brings drops until the field
  # overflows and the level is lost: lightning strikes the columns, then
  # the game-over picture waits. A tap skips either, so the taps stop once
  # the ground beside the drops box changes (the box gives way to the
  # blinking "Click to continue" when the level ends) and resume only if no
  # game-over picture follows within 40 s.
  for _ in $(seq 20); do echo "click $cloud"; echo "sleep 0.25"; done
  local ground="" probe=$game/probe.png quiet=0
  for _ in $(seq 150); do
    rm -f "$probe"
    echo "sleep 2"; echo "shot $probe"
    wait_shot "$probe" || break
    if is_game_over "$probe"; then
      cp "$probe" "$out/08-game-over.png"
      break
    fi
    [ -n "$ground" ] || ground=$(rgb "$probe" $ground_x $ground_y)
    near_rgb "$(rgb "$probe" $ground_x $ground_y)" "$ground" || [ $quiet -gt 0 ] || quiet=1
    if [ $quiet -eq 0 ] || [ $quiet -gt 20 ]; then
      quiet=0
      echo "click $cloud"
    else
      quiet=$((quiet + 1))
    fi
  done
  [ -f "$out/08-game-over.png" ] || echo "take.sh: the level was not lost" >&2
}

actions | "$xplay" -t 600 -- "$game/bin/rainbowdrops"
