#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the debug build and in
# the AddressSanitizer + UndefinedBehaviorSanitizer build. Warnings are errors here. The ci-*
# presets are the debug and asan builds made quick to build from scratch (one unity source
# per target, line tables only, see CMakePresets.json); they live in build/ci-debug and
# build/ci-asan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
for preset in ci-debug ci-asan; do
    echo "== $preset build (at ${SECONDS}s)"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests (at ${SECONDS}s)"
    ctest --preset "$preset" -j "$jobs"
done
echo "== done (at ${SECONDS}s)"
