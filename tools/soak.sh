#!/usr/bin/env bash
# Soaks the whole game headless: N runs (seeds 1..N, in parallel) of `orbrail --headless
# --random-taps --check`, each on a fresh data folder and a fixed wall clock, so every run
# is reproducible from its seed alone. A run fails when it exits non-zero (a crash, an
# abort, a sanitizer's halt), when a sanitizer writes a report, when it writes no summary
# line, when its check lists a fault (such as two dialogs pressable at once) or when it
# outlasts the time limit. Prints one line per failure with the command that reproduces it,
# then a summary line; exits 1 when any run failed.
#
#   tools/soak.sh [--runs N] [--frames F] [--jobs J] [--binary PATH] [--first SEED]
#                 [--keep DIR] [--timeout SECONDS]
#
# Defaults: 300 runs of 20000 frames, 6 jobs, build/asan/src/orbrail. --keep keeps each failed
# run's standard output and error in DIR (else they go with the temporary folder).
set -u

runs=300
frames=20000
jobs=6
first=1
binary=""
keep=""
limit=900
clock=1767268800  # a fixed wall clock, 2026-01-01 12:00 UTC, moved only by the taps
here="$(cd "$(dirname "$0")" && pwd)"

usage() { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --frames) frames="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --first) first="$2"; shift 2 ;;
        --binary) binary="$2"; shift 2 ;;
        --keep) keep="$2"; shift 2 ;;
        --timeout) limit="$2"; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "soak: unknown argument $1" >&2; usage >&2; exit 2 ;;
    esac
done
for n in "$runs" "$frames" "$jobs" "$first" "$limit"; do
    case "$n" in ''|*[!0-9]*) echo "soak: not a whole number: $n" >&2; exit 2 ;; esac
done
[ -n "$binary" ] || binary="$here/../build/asan/src/orbrail"
if [ ! -x "$binary" ]; then
    echo "soak: no game program at $binary (build it, or name it with --binary)" >&2
    exit 2
fi
binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"

# The sanitizer settings of the asan test run, unless the caller chose others.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../tests/lsan_suppressions.txt:print_suppressions=0}"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

work="$(mktemp -d "${TMPDIR:-/tmp}/orbrail_soak.XXXXXX")"
trap 'rm -rf "$work"' EXIT
[ -z "$keep" ] || mkdir -p "$keep"

# One run: writes "<seed> ok <frames>" or "<seed> FAIL <frames> <what> | <stack top>" to
# its result file.
one() {
    local seed="$1" dir="$work/run$1"
    mkdir -p "$dir/data"
    local args=(--headless --random-taps --check --seed "$seed" --frames "$frames"
                --clock "$clock" --data-dir "$dir/data")
    timeout --signal=KILL "$limit" "$binary" "${args[@]}" >"$dir/out" 2>"$dir/err"
    local rc=$?
    local summary ran what="" top=""
    summary="$(grep '"summary":true' "$dir/out" | tail -n 1)"
    ran="$(printf '%s' "$summary" | sed -n 's/.*"frames":\([0-9]*\).*/\1/p')"
    [ -n "$ran" ] || ran=0
    if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: AddressSanitizer' "$dir/err"; then
        what="sanitizer: $(grep -m1 -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: AddressSanitizer' "$dir/err" | cut -c1-160)"
    elif [ "$rc" -eq 137 ]; then
        what="no end within $limit s (killed)"
    elif [ "$rc" -ne 0 ]; then
        what="exit code $rc: $(grep -v '^orbrail: seed' "$dir/err" | grep -m1 . | cut -c1-160)"
    elif [ -z "$summary" ]; then
        what="no summary line"
    elif ! printf '%s' "$summary" | grep -q '"faults":\[\]'; then
        what="fault: $(printf '%s' "$summary" | sed -n 's/.*"faults":\[\(.*\)\].*/\1/p' | cut -c1-300)"
    fi
    if [ -n "$what" ]; then
        # The innermost frame of the game's own code, else the innermost frame of all.
        top="$(grep -m1 -E '^ +#[0-9]+ .* in orbrail::' "$dir/err" | sed 's/^ *//' | cut -c1-200)"
        [ -n "$top" ] || top="$(grep -m1 -E '^ +#[0-9]+ ' "$dir/err" | sed 's/^ *//' | cut -c1-200)"
        if [ -n "$keep" ]; then
            cp "$dir/out" "$keep/seed$seed.out"
            cp "$dir/err" "$keep/seed$seed.err"
        fi
        printf '%s FAIL %s %s | %s\n' "$seed" "$ran" "$what" "${top:-no stack}" >"$dir/result"
    else
        printf '%s ok %s\n' "$seed" "$ran" >"$dir/result"
    fi
    rm -rf "$dir/data" "$dir/out" "$dir/err"
}
export -f one
export work frames clock binary limit keep

start=$(date +%s)
seq "$first" $((first + runs - 1)) | xargs -P "$jobs" -I{} bash -c 'one {}'
wall=$(( $(date +%s) - start ))

failed=0 total=0 done=0
for seed in $(seq "$first" $((first + runs - 1))); do
    result="$work/run$seed/result"
    if [ ! -f "$result" ]; then
        echo "seed $seed: no result (the runner itself failed)"
        failed=$((failed + 1))
        continue
    fi
    read -r s status ran rest <"$result"
    done=$((done + 1))
    total=$((total + ran))
    if [ "$status" != ok ]; then
        failed=$((failed + 1))
        echo "seed $s: $rest"
        echo "  reproduce: ASAN_OPTIONS=$ASAN_OPTIONS UBSAN_OPTIONS=$UBSAN_OPTIONS LSAN_OPTIONS=$LSAN_OPTIONS $binary --headless --random-taps --check --seed $s --frames $frames --clock $clock --data-dir \$(mktemp -d)"
    fi
done
echo "soak: $runs runs, $((runs - failed)) clean, $failed failed, $total frames, ${wall} s wall, $jobs jobs, $binary"
[ "$failed" -eq 0 ]
