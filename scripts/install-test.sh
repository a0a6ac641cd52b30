#!/bin/bash
# Checks the game as a player gets it from an install or the .deb package:
#  1. builds in its own folder (INSTALL_TEST_BUILD_DIR, default build-install)
#     for the prefix /usr and installs into a staging folder with DESTDIR;
#  2. checks the installed layout, one version and the licence in every
#     file that names them, and validates the desktop entry and the
#     AppStream metadata;
#  3. runs the installed game headless from a read-only copy of the staging
#     tree with an empty home folder (as an ordinary user when run as root),
#     lets it play for a while (INSTALL_TEST_PLAY_SECONDS, default 3) and
#     quits it; its settings, saved game and diagnostics must appear under
#     ~/.local/share/rainbowdrops/ (or $XDG_DATA_HOME/rainbowdrops/), and a
#     second run must resume from them;
#  4. runs a portable copy (the executable and data.dat in one writable
#     folder), which must keep writing beside itself;
#  5. builds the .deb with CPack, checks its dependencies and runs lintian,
#     which must report no error.
# The tools it needs (desktop-file-utils, appstream, lintian, dpkg-dev) are
# installed when missing. Exits non-zero at the first failed check.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT_DIR=$(pwd)

BUILD_DIR=${INSTALL_TEST_BUILD_DIR:-build-install}
PLAY_SECONDS=${INSTALL_TEST_PLAY_SECONDS:-3}
TITLE=RainbowDrops
METAINFO=io.github.rainbowdrops.RainbowDrops.metainfo.xml

passed=0
pass() { passed=$((passed + 1)); echo "ok: $*"; }
fail() { echo "install test FAILED: $*" >&2; exit 1; }

# --- tools -----------------------------------------------------------------
PACKAGES=(desktop-file-utils appstream lintian dpkg-dev util-linux)
. scripts/packages.sh
install_missing "${PACKAGES[@]}"

# --- build and stage -------------------------------------------------------
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DRD_DATA=ON -DRD_TESTS=OFF -DRD_BENCH=OFF -DRD_FUZZ=OFF -DRD_SANITIZE=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"

WORK=$(mktemp -d /tmp/rd-install-test.XXXXXX)
GAME_PID=""
cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    kill -KILL "$GAME_PID" 2>/dev/null || true
  fi
  chmod -R u+w "$WORK" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
chmod 755 "$WORK"

STAGE=$WORK/stage
DESTDIR=$STAGE cmake --install "$BUILD_DIR"

# --- layout ----------------------------------------------------------------
EXPECTED=(
  usr/games/rainbowdrops
  usr/share/games/rainbowdrops/data.dat
  usr/share/applications/rainbowdrops.desktop
  "usr/share/metainfo/$METAINFO"
  usr/share/icons/hicolor/32x32/apps/rainbowdrops.png
  usr/share/icons/hicolor/64x64/apps/rainbowdrops.png
  usr/share/icons/hicolor/128x128/apps/rainbowdrops.png
  usr/share/man/man6/rainbowdrops.6.gz
  usr/share/doc/rainbowdrops/copyright
  usr/share/doc/rainbowdrops/changelog.gz
)
for f in "${EXPECTED[@]}"; do
  [ -f "$STAGE/$f" ] && [ -s "$STAGE/$f" ] || fail "the install lacks $f"
done
[ -x "$STAGE/usr/games/rainbowdrops" ] || fail "usr/games/rainbowdrops is not executable"
unexpected=$(cd "$STAGE" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${EXPECTED[@]}" | sort))
[ -z "$unexpected" ] || fail "the install holds files nobody asked for: $unexpected"
pass "the staging install has the Debian game layout (${#EXPECTED[@]} files)"

grep -qx "Exec=/usr/games/rainbowdrops" "$STAGE/usr/share/applications/rainbowdrops.desktop" \
  || fail "the desktop entry does not start /usr/games/rainbowdrops"
grep -qx "Icon=rainbowdrops" "$STAGE/usr/share/applications/rainbowdrops.desktop" \
  || fail "the desktop entry does not name the installed icon"
zcat "$STAGE/usr/share/man/man6/rainbowdrops.6.gz" | grep -q "/usr/share/games/rainbowdrops/data.dat" \
  || fail "the manual page does not name the installed archive"
pass "the desktop entry and the manual page name the installed paths"

# One version everywhere: the program, the metadata's newest release, the
# manual page and the changelog.
VERSION=$(env SDL_VIDEODRIVER=dummy "$STAGE/usr/games/rainbowdrops" --version | head -n 1 | sed -n 's/^Rainbow Drops //p')
[ -n "$VERSION" ] || fail "rainbowdrops --version does not name the version"
META_FILE="$STAGE/usr/share/metainfo/$METAINFO"
[ "$(grep -o '<release version="[^"]*"' "$META_FILE" | head -n 1)" = "<release version=\"$VERSION\"" ] \
  || fail "the metadata's newest release is not $VERSION"
zcat "$STAGE/usr/share/man/man6/rainbowdrops.6.gz" | head -n 1 | grep -q "\"rainbowdrops $VERSION\"" \
  || fail "the manual page is not of version $VERSION"
zcat "$STAGE/usr/share/doc/rainbowdrops/changelog.gz" | head -n 1 | grep -q "^rainbowdrops ($VERSION) " \
  || fail "the changelog does not begin with version $VERSION"
releases=$(grep -c '<release version=' "$META_FILE")
[ "$releases" -eq "$(zcat "$STAGE/usr/share/doc/rainbowdrops/changelog.gz" | grep -c '^rainbowdrops (')" ] \
  || fail "the metadata and the changelog list different releases"
pass "version $VERSION in the program, the metadata ($releases releases), the manual page and the changelog"

grep -q "<project_license>MIT AND Bitstream-Vera</project_license>" "$META_FILE" \
  || fail "the metadata names no project licence"
COPYRIGHT="$STAGE/usr/share/doc/rainbowdrops/copyright"
head -n 1 "$COPYRIGHT" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  || fail "the copyright file is not in the machine-readable format"
for licence in Expat bitstream-vera; do
  grep -qx "License: $licence" "$COPYRIGHT" || fail "the copyright file lacks the $licence licence text"
done
pass "the licence is named in the metadata and the copyright file"

desktop-file-validate "$STAGE/usr/share/applications/rainbowdrops.desktop" \
  || fail "desktop-file-validate"
pass "desktop-file-validate"
appstreamcli validate --no-net "$STAGE/usr/share/metainfo/$METAINFO" || fail "appstreamcli validate"
pass "appstreamcli validate"

# --- the installed game, run from a read-only tree -------------------------
RO=$WORK/ro
cp -a "$STAGE" "$RO"
chmod -R a-w "$RO"
listing() { (cd "$RO" && find . -printf '%p %s %T@ %m\n' | sort); }
before=$(listing)

# Root may write into any folder; the player is an ordinary user.
RUN_AS=()
if [ "$(id -u)" -eq 0 ]; then
  RUNNER_UID=$(id -u nobody)
  RUNNER_GID=$(id -g nobody)
  RUN_AS=(setpriv --reuid="$RUNNER_UID" --regid="$RUNNER_GID" --clear-groups)
else
  RUNNER_UID=$(id -u)
  RUNNER_GID=$(id -g)
fi
make_owned_folder() {
  mkdir -p "$1"
  chown "$RUNNER_UID:$RUNNER_GID" "$1"
}

# run_game OUTPUT_FOLDER EXECUTABLE HOME [VAR=VALUE...]: starts the game
# headless, waits until its game is up (the diagnostics file in OUTPUT_FOLDER
# shows the line STARTED_LINE, a pattern, once the intro has ended), lets it
# play, then asks it to quit
# the way the window manager does: SIGTERM, which the media library turns
# into a quit request. Each request closes the current screen, so it is
# repeated until the game has ended. The game must end with exit code 0.
run_game() {
  local out=$1 exe=$2 home=$3
  shift 3
  (cd "$WORK" && exec "${RUN_AS[@]}" env -i HOME="$home" PATH=/usr/bin:/bin \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" "$exe" </dev/null) &
  GAME_PID=$!
  local waited=0
  until grep -qsE "$STARTED_LINE" "$out/stdout.txt"; do
    kill -0 "$GAME_PID" 2>/dev/null || break
    [ $waited -lt 600 ] || fail "the game did not start its game within 60 s"
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep "$PLAY_SECONDS"
  local requests=0
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ $requests -lt 15 ] || { kill -KILL "$GAME_PID"; fail "the game did not quit after $requests requests"; }
    kill -TERM "$GAME_PID" 2>/dev/null || true
    requests=$((requests + 1))
    for _ in $(seq 20); do
      kill -0 "$GAME_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  local rc=0
  wait "$GAME_PID" || rc=$?
  GAME_PID=""
  if [ $rc -ne 0 ]; then
    cat "$out/stdout.txt" >&2 2>/dev/null || true
    fail "the game ended with exit code $rc"
  fi
}

# The game saves the running game when it quits; INSTALL_TEST_SAVE=skip
# leaves that check out on purpose.
SAVE_MODE=${INSTALL_TEST_SAVE:-required}
SETTINGS=${TITLE}_globals.sav
SAVE=${TITLE}_Manager.sav
# A quit during the intro ends the program before any game is loaded, so
# nothing is saved; the game has started once it has looked for its save.
STARTED_LINE="Video info"
[ "$SAVE_MODE" != required ] || STARTED_LINE="No file .*$SAVE yet|Error open file .*$SAVE|Resumed the saved game|holds no game to resume"

HOME1=$WORK/home
make_owned_folder "$HOME1"
USER_DIR=$HOME1/.local/share/rainbowdrops
run_game "$USER_DIR" "$RO/usr/games/rainbowdrops" "$HOME1"

[ -d "$USER_DIR" ] || fail "no folder $USER_DIR"
[ "$(stat -c %a "$USER_DIR")" = 700 ] || fail "$USER_DIR has mode $(stat -c %a "$USER_DIR"), not 700"
[ -s "$USER_DIR/$SETTINGS" ] || fail "no settings $USER_DIR/$SETTINGS"
grep -q "Exit. Ok." "$USER_DIR/stdout.txt" || fail "stdout.txt does not end with the exit lines"
grep -q "GameName=$TITLE" "$USER_DIR/stdout.txt" || fail "stdout.txt lacks the start-up line"
if grep -q "Error open file data.dat" "$USER_DIR/stdout.txt"; then fail "the installed game did not find data.dat"; fi
grep -qE "No file .*$SETTINGS yet" "$USER_DIR/stdout.txt" || fail "a first start should find no settings"
if [ "$SAVE_MODE" = required ]; then
  [ -s "$USER_DIR/$SAVE" ] || fail "no saved game $USER_DIR/$SAVE"
fi
[ "$before" = "$(listing)" ] || fail "the game changed its read-only install tree"
written="settings"
[ "$SAVE_MODE" != required ] || written="settings, saved game"
pass "a first run from a read-only install writes its $written and diagnostics to ~/.local/share/rainbowdrops (mode 700)"

run_game "$USER_DIR" "$RO/usr/games/rainbowdrops" "$HOME1"
if grep -qE "(No file|Error open file) .*$SETTINGS" "$USER_DIR/stdout.txt"; then fail "the second run did not read its settings"; fi
if [ "$SAVE_MODE" = required ] && grep -qE "(No file|Error open file) .*$SAVE" "$USER_DIR/stdout.txt"; then
  fail "the second run did not read its saved game"
fi
grep -q "Exit. Ok." "$USER_DIR/stdout.txt" || fail "the second run did not end normally"
[ "$before" = "$(listing)" ] || fail "the second run changed the read-only install tree"
pass "a second run resumes from the files in the user folder"
[ "$SAVE_MODE" = required ] || echo "note: this build writes no saved game; its check was skipped"

# XDG_DATA_HOME, pointing at a folder that does not exist yet.
HOME2=$WORK/home2
make_owned_folder "$HOME2"
make_owned_folder "$WORK/xdg"
run_game "$WORK/xdg/data/rainbowdrops" "$RO/usr/games/rainbowdrops" "$HOME2" XDG_DATA_HOME="$WORK/xdg/data"
[ -s "$WORK/xdg/data/rainbowdrops/$SETTINGS" ] || fail "no settings under \$XDG_DATA_HOME/rainbowdrops"
[ ! -e "$HOME2/.local" ] || fail "the game wrote to ~/.local although XDG_DATA_HOME was set"
pass "XDG_DATA_HOME is followed"

# --- a portable copy keeps its files beside the executable ----------------
PORTABLE=$WORK/portable
HOME3=$WORK/home3
make_owned_folder "$PORTABLE"
make_owned_folder "$HOME3"
cp "$STAGE/usr/games/rainbowdrops" "$STAGE/usr/share/games/rainbowdrops/data.dat" "$PORTABLE/"
run_game "$PORTABLE" "$PORTABLE/rainbowdrops" "$HOME3"
[ -s "$PORTABLE/$SETTINGS" ] || fail "the portable copy wrote no settings beside itself"
if [ "$SAVE_MODE" = required ]; then
  [ -s "$PORTABLE/$SAVE" ] || fail "the portable copy wrote no saved game beside itself"
fi
[ ! -e "$HOME3/.local" ] || fail "the portable copy wrote to the home folder"
pass "a portable copy keeps writing beside its executable"

# --- the .deb --------------------------------------------------------------
rm -rf "$BUILD_DIR/packages"
(cd "$BUILD_DIR" && cpack -G DEB)
DEB=$(find "$BUILD_DIR/packages" -maxdepth 1 -name 'rainbowdrops_*.deb' | head -n 1)
[ -n "$DEB" ] || fail "cpack made no rainbowdrops_*.deb"
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libsdl1.2debian libsdl-mixer1.2; do
  echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: $depends"
done
dpkg-deb -f "$DEB" Recommends | grep -q timidity || fail "the package does not recommend timidity"
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "the package is not in the games section"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "the package's version is not $VERSION"
contents=$(dpkg-deb -c "$DEB" | awk '{print $6}')
for f in "${EXPECTED[@]}"; do
  echo "$contents" | grep -qx "\./$f" || fail "the package lacks /$f"
done
pass "cpack built $(basename "$DEB"), depending on: $depends"

lintian --fail-on error --tag-display-limit 0 "$DEB" || fail "lintian reports errors"
pass "lintian reports no error"

echo "install test: $passed passed, 0 failed"
