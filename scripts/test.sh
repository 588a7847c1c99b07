#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in the debug build and in
# the AddressSanitizer + UndefinedBehaviorSanitizer build. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
for preset in debug asan; do
    echo "== $preset build"
    cmake --preset "$preset" -DORBRAIL_WERROR=ON >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs"
done
