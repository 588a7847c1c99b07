#!/usr/bin/env bash
# Measures the window against each hostile mode of tools/hostile_service.py: the longest
# measured frame (ms, with present: the bench line's withPresentMsMax), the longest frame of
# the start-up frames the bench leaves out (warmUpMsMax; the first frames of every start,
# the sample service's included, take 50-60 ms to open the window and draw it whole, so this
# column is compared with the sample row's) and the peak resident memory (peakRssMiB) over
# three runs on a fresh data folder, and prints a Markdown table (pass: measured frames under
# 33 ms, start-up no longer than the sample's plus 33 ms, and under 100 MiB in every run).
#
#   tools/hostile_window.sh [--game BIN] [--frames N] [--keep] [MODE...]
#
#   --game BIN   the game to measure (default: build/release/src/orbrail)
#   --frames N   measured frames a run (default 360: 6 s after the 1-s warm-up)
#   --keep       keep the data folders and logs (their place is printed)
#   MODE...      the modes to run (default: all of them, the sample service first)
#
# The runs of a mode, each under xvfb-run with --software:
#   fetch   the home screen; the documents and pictures arrive and are cached
#   quit    the home screen again, from that cache; Escape opens the quit dialog with a
#           promotion (xdotool) once the documents have come again
#   map     the map (--scene 1), where the friends of the social network are shown
# The server holds every answer back 1.5 s, so what arrives lands in the measured frames
# rather than in the warm-up the bench leaves out.
#
# No connection leaves 127.0.0.0/8: the whole measurement re-runs itself in a network
# namespace of its own (unshare -rn) holding only the loopback device, so even a client that
# followed a redirect to a private address could reach nothing. Where no such namespace can
# be made, the redirect-private mode is skipped.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
game="$repo/build/release/src/orbrail"
frames=360
keep=0
modes=()
while [ $# -gt 0 ]; do
    case "$1" in
        --game) game=$2; shift 2 ;;
        --frames) frames=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "hostile_window: unknown option $1" >&2; exit 2 ;;
        *) modes+=("$1"); shift ;;
    esac
done
all_modes=(sample long-message gif-bomb jpeg-desync many-pictures deep-json huge-friends slow
    never-answers big-body gzip-bomb redirect-private duplicate-rewards)
[ ${#modes[@]} -eq 0 ] && modes=("${all_modes[@]}")

for tool in xvfb-run xdotool python3; do
    command -v "$tool" >/dev/null || { echo "hostile_window: $tool is missing (scripts/deps.sh)" >&2; exit 2; }
done
[ -x "$game" ] || { echo "hostile_window: no game at $game (build the release preset)" >&2; exit 2; }
game=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")

# Into a network namespace of loopback alone, once.
if [ -z "${HOSTILE_WINDOW_NETNS:-}" ]; then
    if unshare -rn true 2>/dev/null; then
        args=(--game "$game" --frames "$frames")
        [ "$keep" -eq 1 ] && args+=(--keep)
        exec env HOSTILE_WINDOW_NETNS=1 unshare -rn "$0" "${args[@]}" "${modes[@]}"
    fi
    echo "hostile_window: no network namespace (unshare -rn): redirect-private is skipped" >&2
    isolated=0
else
    ip link set lo up
    isolated=1
fi

work=$(mktemp -d /tmp/hostile-window.XXXXXX)
cleanup() {
    if [ -n "${server_pid:-}" ]; then kill "$server_pid" 2>/dev/null || true; fi
    if [ "$keep" -eq 0 ]; then rm -rf "$work"; else echo "hostile_window: kept $work" >&2; fi
}
trap cleanup EXIT

# The bench line's figures of one run's output: "ms MiB", or "- -" when there is none.
figures() {
    python3 - "$1" <<'EOF'
import json, sys
line = None
for text in open(sys.argv[1], errors="replace"):
    if text.startswith('{"bench"'):
        line = json.loads(text)
if line:
    print("%.1f/%.1f %.1f" % (line["withPresentMsMax"], line.get("warmUpMsMax", 0.0),
                              line["peakRssMiB"]))
else:
    print("- -")
EOF
}

# One run of the window: its name, then the game's own arguments.
run_window() {
    local name=$1 out="$dir/$1.out"
    shift
    local rc=0
    if [ "$name" = quit ]; then
        # Escape on the home screen (after the warm-up and the documents' second arrival).
        XDG_DATA_HOME="$dir/xdg" timeout 180 xvfb-run -a bash -c '
            "$@" & game=$!
            sleep 3.5
            window=$(xdotool search --sync --name "^Orbrail$" | head -n 1)
            xdotool windowfocus --sync "$window" key Escape || echo "no key sent" >&2
            wait "$game"' quit "$game" "$@" >"$out" 2>&1 || rc=$?
    else
        XDG_DATA_HOME="$dir/xdg" timeout 180 xvfb-run -a "$game" "$@" >"$out" 2>&1 || rc=$?
    fi
    [ "$rc" -eq 0 ] || echo "exit $rc" >>"$out"
    figures "$out"
}

rows=()
details=()
for mode in "${modes[@]}"; do
    if [ "$mode" = redirect-private ] && [ "$isolated" -eq 0 ]; then
        rows+=("| $mode | – | – | – | skipped: no network namespace |")
        continue
    fi
    dir="$work/$mode"
    mkdir -p "$dir/data" "$dir/xdg/applications"
    python3 "$here/hostile_service.py" --mode "$mode" --data-dir "$dir/data" --delay-ms 1500 \
        >"$dir/port" 2>"$dir/server.log" &
    server_pid=$!
    for _ in $(seq 600); do
        grep -q '^port ' "$dir/port" 2>/dev/null && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    port=$(sed -n 's/^port //p' "$dir/port")
    if [ -z "$port" ]; then
        echo "hostile_window: the $mode server did not start:" >&2
        cat "$dir/server.log" >&2
        kill "$server_pid" 2>/dev/null || true
        server_pid=
        rows+=("| $mode | – | – | – | fail (the server did not start) |")
        continue
    fi
    printf '{"serviceRootUrl": "http://127.0.0.1:%s"}\n' "$port" >"$dir/data/settings.json"
    common=(--bench-frames "$frames" --software --data-dir "$dir/data")
    read -r fetch_ms fetch_mib < <(run_window fetch "${common[@]}" --scene 0)
    read -r quit_ms quit_mib < <(run_window quit "${common[@]}" --scene 0)
    read -r map_ms map_mib < <(run_window map "${common[@]}" --scene 1)
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
    verdict=$(python3 - "${sample_start:-}" "$fetch_ms" "$fetch_mib" "$quit_ms" "$quit_mib" \
        "$map_ms" "$map_mib" <<'EOF'
import sys
base, v = sys.argv[1], sys.argv[2:]
if "-" in v:
    print("- - - fail (a run gave no figures)")
else:
    frames = [tuple(float(p) for p in x.split("/")) for x in v[0::2]]
    ms = max(f[0] for f in frames)
    start = max(f[1] for f in frames)
    mib = max(float(x) for x in v[1::2])
    start_ok = start <= (float(base) if base else start) + 33
    ok = ms < 33 and mib < 100 and start_ok
    print("%.1f %.1f %.1f %s" % (ms, start, mib, "pass" if ok else "fail"))
EOF
)
    read -r ms start mib pass_fail <<<"$verdict"
    [ "$mode" = sample ] && sample_start=$start
    rows+=("| $mode | $ms | $start | $mib | ${pass_fail} |")
    details+=("| $mode | $fetch_ms / $fetch_mib | $quit_ms / $quit_mib | $map_ms / $map_mib |")
    echo "hostile_window: $mode: $ms ms, $mib MiB" >&2
done

echo "| mode | longest frame ms | longest start-up frame ms | peak MiB | pass/fail |"
echo "|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "| mode | fetch ms (measured/start-up) MiB | quit dialog | map |"
echo "|---|---|---|---|"
printf '%s\n' "${details[@]}"
