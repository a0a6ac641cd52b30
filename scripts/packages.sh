#!/bin/bash
# The Debian packages of the two commands, and the installer both use
# (sourced by play.sh and setup.sh).

# Building the game, generating its data and playing it.
PLAY_PACKAGES=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev
  freepats
  libcairo2-dev libgif-dev libstb-dev libfreetype-dev fonts-dejavu-core
)

# The tests, the benchmarks, the sanitizer and fuzzer builds and the
# screenshot checks under a private X server.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
  clang libclang-rt-14-dev
  timidity xvfb xdotool imagemagick
)

# Installs those of the named packages that are missing (with sudo when not
# run as root).
install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
