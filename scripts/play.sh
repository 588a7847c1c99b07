#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game on the saved game
# (its current level). Arguments are passed
# to the game (for example: scripts/play.sh --level 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target orbrail
exec build/release/src/orbrail "$@"
