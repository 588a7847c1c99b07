#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the debug build and in
# the AddressSanitizer + UndefinedBehaviorSanitizer build. Warnings are errors here. Last, the
# fuzz targets (clang, in build/fuzz) replay their seed corpus and fuzz a fixed number of
# inputs each. The ci-*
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
echo "== fuzz build (at ${SECONDS}s)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
echo "== fuzz tests (at ${SECONDS}s)"
ctest --preset fuzz -j "$jobs"
echo "== done (at ${SECONDS}s)"
