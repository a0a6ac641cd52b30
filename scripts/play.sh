#!/bin/bash
# Sets everything up (see setup.sh) and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/bin/rainbowdrops
