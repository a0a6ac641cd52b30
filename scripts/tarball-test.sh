#!/bin/bash
# Checks the source tarball as someone who downloads it gets it:
#  1. makes it with CPack's source generator from a scratch configuration
#     (the same as "cpack --config build/CPackSourceConfig.cmake");
#  2. in a git checkout, checks that it holds exactly the files git tracks,
#     so that no build output, editor file or stray file goes out, and no
#     file the build needs stays behind;
#  3. unpacks it into an empty folder, builds it there with the README's
#     commands (scripts/setup.sh, a full Release build with the game data)
#     and runs the unit tests with ctest.
# Needs the packages scripts/setup.sh installs (it is run in step 3; run it
# here first on a fresh machine). A full build and test run: about 9
# minutes of processor time. TARBALL_TEST_KEEP=1 keeps the work folder.
# Exits non-zero at the first failed check.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT_DIR=$(pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() { echo "tarball test FAILED: $*" >&2; exit 1; }
started=$(date +%s)

WORK=$(mktemp -d /tmp/rd-tarball-test.XXXXXX)
cleanup() {
  if [ "${TARBALL_TEST_KEEP:-0}" = 1 ]; then
    echo "work folder kept: $WORK"
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT

# --- make it ----------------------------------------------------------------
cmake -S . -B "$WORK/config" -DRD_DATA=OFF -DRD_TESTS=OFF -DRD_BENCH=OFF >/dev/null 2>"$WORK/config.log" \
  || { cat "$WORK/config.log" >&2; fail "cmake cannot configure the source (run scripts/setup.sh first)"; }
(cd "$WORK/config" && cpack --config CPackSourceConfig.cmake >/dev/null)
TARBALL=$(find "$WORK/config/packages" -maxdepth 1 -name 'rainbowdrops-*.tar.gz' | head -n 1)
[ -n "$TARBALL" ] || fail "cpack made no rainbowdrops-*.tar.gz"
NAME=$(basename "$TARBALL" .tar.gz)
echo "ok: made $(basename "$TARBALL") ($(du -k "$TARBALL" | cut -f1) KB)"

# --- its contents -----------------------------------------------------------
tar -tzf "$TARBALL" | grep -v '/$' | sort > "$WORK/contents"
if ! grep -qv "^$NAME/" "$WORK/contents"; then
  echo "ok: every file lies under $NAME/"
else
  fail "files outside $NAME/: $(grep -v "^$NAME/" "$WORK/contents" | head -n 5)"
fi
sed "s|^$NAME/||" "$WORK/contents" > "$WORK/files"
if git -C "$ROOT_DIR" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What git tracks and the working tree still holds.
  git -C "$ROOT_DIR" ls-files | sort > "$WORK/tracked.all"
  git -C "$ROOT_DIR" ls-files --deleted | sort > "$WORK/deleted"
  comm -23 "$WORK/tracked.all" "$WORK/deleted" > "$WORK/tracked"
  missing=$(comm -13 "$WORK/files" "$WORK/tracked")
  extra=$(comm -23 "$WORK/files" "$WORK/tracked")
  [ -z "$missing" ] || fail "the tarball lacks files git tracks: $missing"
  [ -z "$extra" ] || fail "the tarball holds files git does not track (add them to git, remove them, or exclude them in cmake/Install.cmake): $extra"
  echo "ok: it holds exactly the $(wc -l < "$WORK/files") files git tracks"
else
  echo "note: not a git checkout; the file list is not compared"
fi

# --- build it as the README says -------------------------------------------
mkdir "$WORK/unpacked"
tar -xzf "$TARBALL" -C "$WORK/unpacked"
(cd "$WORK/unpacked/$NAME" && bash scripts/setup.sh) > "$WORK/build.log" 2>&1 \
  || { tail -n 40 "$WORK/build.log" >&2; fail "the unpacked source does not build"; }
echo "ok: the unpacked source builds with scripts/setup.sh"
ctest --test-dir "$WORK/unpacked/$NAME/build" --output-on-failure -j "$(nproc)" > "$WORK/ctest.log" 2>&1 \
  || { tail -n 60 "$WORK/ctest.log" >&2; fail "the unit tests of the unpacked source fail"; }
echo "ok: $(grep -E 'tests passed' "$WORK/ctest.log")"

echo "tarball test passed in $(( $(date +%s) - started )) s"
