#!/bin/sh
# run_fuzz.sh TARGET FOUND CORPUS RUNS: replays the seed corpus, then fuzzes RUNS inputs from
# a fixed seed. Inputs that libFuzzer keeps, and any crashing input, go to the emptied folder
# FOUND in the build tree, never into the corpus of the repository.
set -eu
target=$1 found=$2 corpus=$3 runs=$4
rm -rf "$found"
mkdir -p "$found/kept"
exec "$target" -runs="$runs" -seed=1 -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$found/" "$found/kept" "$corpus"
