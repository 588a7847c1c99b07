#!/usr/bin/env bash
# Installs what building and running the game needs (not the test tools), builds the game
# alone (the play preset: optimised, no tests or benchmarks) and starts it on the saved game
# (its current level). Arguments are passed to the game (for example: scripts/play.sh --level 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake --preset play >/dev/null
cmake --build --preset play --target orbrail
exec build/play/src/orbrail "$@"
