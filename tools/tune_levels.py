#!/usr/bin/env python3
"""Tunes the campaign's difficulty curve with the bot and writes the result into the
level generator's tuning table (the block between BEGIN TUNING and END TUNING in
tools/levelgen.cpp).

Each round generates the levels into a scratch asset folder with the current table,
plays every level with the bot over a set of seeds (`orbrail campaign --json`), and
moves each level's pressure (marbles and speed) towards the wanted win rate: nearly all wins on level 1,
about a third on level 50, in a straight line between. The wanted rate is compared with
the measured rate smoothed over neighbouring levels, so one unlucky level does not swing
alone. The target scores are set from the bot's winning scores of the last round.

The tuning seeds (by default 1001 on) differ from the seeds of the reported campaign
(1 on), so the report is not measured on the games the table was fitted to.

With --grid N the rounds are replaced by a scan: every level is played at N pressures
around its current one (spaced by the factor --ratio), its win rate is fitted as a falling
function of pressure (the bot can be luckier with a harder level, so the measured rates are
pooled until they fall), and the pressure where the fitted rate meets the wanted one is
taken. A last play of the new table sets the target scores.

Usage: tools/tune_levels.py --orbrail BUILD/src/orbrail --levelgen BUILD/tools/orbrail_levelgen
       [--rounds 6 | --grid 9 [--ratio 1.3]] [--seeds 10] [--first-seed 1001] [--step 1.0]
       [--jobs 4]
Then re-run the generator on assets/ and commit both.
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

LEVELS = 50
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "levelgen.cpp")
ASSETS = os.path.join(HERE, "..", "assets")
BLOCK = re.compile(r"// BEGIN TUNING\n.*?// END TUNING\n", re.S)


MIN_PRESSURE = 0.15
MAX_PRESSURE = 16.0


def wanted(level):
    # All wins on level 1, a third on level 50; the first levels aim a little under all wins
    # so that the scan does not drive them to the lightest pressure.
    return min(0.975, 1.0 - (1.0 - 0.33) * (level - 1) / (LEVELS - 1))


def read_table():
    text = open(SOURCE).read()
    block = BLOCK.search(text).group(0)
    pairs = re.findall(r"\{([0-9.]+), (\d+)\}", block)
    if len(pairs) != LEVELS:
        return [[1.0, 0] for _ in range(LEVELS)]
    return [[float(a), int(b)] for a, b in pairs]


def write_table(table):
    rows = ",\n".join("    {%.3f, %d}" % (load, score) for load, score in table)
    block = ("// BEGIN TUNING\nconstexpr Tuning TUNING[LEVELS] = {\n" + rows + ",\n};\n"
             "// END TUNING\n")
    text = open(SOURCE).read()
    open(SOURCE, "w").write(BLOCK.sub(lambda _: block, text))


def play(args, table, scratch):
    tuning = os.path.join(scratch, "tuning.txt")
    with open(tuning, "w") as f:
        for load, score in table:
            f.write("%.3f %d\n" % (load, score))
    subprocess.run([args.levelgen, "--tuning", tuning, scratch], check=True,
                   stderr=subprocess.DEVNULL)
    out = subprocess.run([args.orbrail, "--asset-dir", scratch, "campaign", "--levels",
                          "1-%d" % LEVELS, "--seeds", str(args.seeds), "--first-seed",
                          str(args.first_seed), "--jobs", str(args.jobs), "--max-seconds",
                          "900", "--json"], check=False, capture_output=True, text=True)
    return json.loads(out.stdout)["levels"]


def falling_fit(rates, weights):
    """The closest falling sequence to `rates` (pool adjacent violators, weighted)."""
    blocks = []  # [mean, weight, count]
    for r, w in zip(rates, weights):
        blocks.append([r, w, 1])
        while len(blocks) > 1 and blocks[-2][0] < blocks[-1][0]:
            m2, w2, c2 = blocks.pop()
            m1, w1, c1 = blocks.pop()
            blocks.append([(m1 * w1 + m2 * w2) / (w1 + w2), w1 + w2, c1 + c2])
    out = []
    for m, _, c in blocks:
        out.extend([m] * c)
    return out


def crossing(pressures, fitted, target):
    """The pressure where the falling `fitted` rates meet `target`, by log-linear interpolation."""
    if fitted[0] <= target:
        return pressures[0]
    for k in range(1, len(fitted)):
        if fitted[k] <= target:
            a, b = math.log(pressures[k - 1]), math.log(pressures[k])
            t = (fitted[k - 1] - target) / (fitted[k - 1] - fitted[k])
            return math.exp(a + t * (b - a))
    return pressures[-1]


def scan(args, table, scratch):
    half = args.grid // 2
    grid = []  # per point: (pressures per level, rows)
    for k in range(args.grid):
        loads = [min(MAX_PRESSURE, max(MIN_PRESSURE, load * args.ratio ** (k - half)))
                 for load, _ in table]
        rows = play(args, [[p, s] for p, (_, s) in zip(loads, table)], scratch)
        grid.append((loads, rows))
        print("scan %d/%d: factor %.3f, wins %s" % (k + 1, args.grid, args.ratio ** (k - half),
              " ".join("%d" % round(100 * r["wins"] / r["plays"]) for r in rows)), flush=True)
    if args.scan_out:
        with open(args.scan_out, "w") as f:
            json.dump([{"pressures": loads, "levels": rows} for loads, rows in grid], f)
    # Earlier scans over the same seeds add their points.
    for name in args.scan_in or []:
        with open(name) as f:
            grid += [(point["pressures"], point["levels"]) for point in json.load(f)]
    for i in range(LEVELS):
        # In order of pressure; points of equal pressure (at a clamp) are pooled by the fit.
        points = sorted(((g[0][i], g[1][i]) for g in grid), key=lambda point: point[0])
        pressures = [p for p, _ in points]
        rates = [(r["wins"] + r["outOfTime"]) / r["plays"] for _, r in points]
        weights = [r["plays"] for _, r in points]
        fitted = falling_fit(rates, weights)
        table[i][0] = crossing(pressures, fitted, wanted(i + 1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--orbrail", required=True)
    parser.add_argument("--levelgen", required=True)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--first-seed", type=int, default=1001)
    parser.add_argument("--step", type=float, default=1.0)
    parser.add_argument("--jobs", type=int, default=max(1, os.cpu_count() // 2))
    parser.add_argument("--grid", type=int, default=0)
    parser.add_argument("--ratio", type=float, default=1.3)
    parser.add_argument("--scan-out", help="write the scan's plays to this JSON file")
    parser.add_argument("--scan-in", nargs="*", help="earlier scans' files to fit with this one")
    args = parser.parse_args()
    if args.grid > 0 or args.scan_in:
        args.rounds = 1

    table = read_table()
    scratch = tempfile.mkdtemp(prefix="orbrail-tune-")
    shutil.copytree(ASSETS, scratch, dirs_exist_ok=True)
    try:
        if args.grid > 0 or args.scan_in:
            scan(args, table, scratch)
        for round_ in range(args.rounds):
            rows = play(args, table, scratch)
            # A play out of time emptied its board: as good as won for the tuning.
            rates = [(r["wins"] + r["outOfTime"]) / r["plays"] for r in rows]
            smooth = []
            for i in range(LEVELS):
                near = [rates[j] for j in range(max(0, i - 1), min(LEVELS, i + 2))]
                smooth.append(0.7 * rates[i] + 0.3 * sum(near) / len(near))
            error = 0.0
            last = round_ == args.rounds - 1
            for i, r in enumerate(rows):
                gap = smooth[i] - wanted(i + 1)
                error += gap * gap
                step = args.step if round_ < args.rounds // 2 else args.step / 2
                # The last round only measures the scores of the loads it played.
                if not last:
                    table[i][0] = min(MAX_PRESSURE,
                                      max(MIN_PRESSURE, table[i][0] * math.exp(step * gap)))
                if last and r["wins"] > 0:
                    table[i][1] = int(round(r["meanWinScore"] * 1.15 / 500.0) * 500)
            print("round %d: rms gap %.3f, wins %s" % (round_ + 1, math.sqrt(error / LEVELS),
                  " ".join("%d" % round(100 * x) for x in rates)), flush=True)
        write_table(table)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
