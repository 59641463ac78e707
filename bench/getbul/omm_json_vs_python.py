#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: `getbul --no-select` on 30,000 OMM JSON sets against Python's
`json.load` of the same file alone (no element set made), in the same run.

The file is made here, in a temporary folder (on /dev/shm when there is
one, so that the fsync of the bulletin getbul writes does not time the
disk; --folder to choose another), in CelesTrak's layout (one
array of objects, numbers as JSON numbers, the 17 keywords in CelesTrak's
order); each set differs from the others (catalogue number, name, epoch
and elements). getbul reads it as a local source, writes NASADATA.ORB in
the same folder and stops. Each program runs as its own process under
/usr/bin/time -v, which gives the peak resident memory and the CPU time
(user + system, to 10 ms); the wall time is taken here around the run, to
the microsecond. The median of the runs is shown, and the ratio of the
two wall times.

Usage: omm_json_vs_python.py --getbul build/bin/getbul [--sets 30000] [--runs 7]
       [--folder DIR]   work in a new folder under DIR
       [--keep DIR]     write the file into DIR and keep it
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

PYTHON = "/usr/bin/python3"


def omm_sets(count, seed=1):
    rng = random.Random(seed)
    sets = []
    for i in range(count):
        number = 10000 + i
        day = 1 + rng.random() * 364
        month, dom = 1, int(day)
        sets.append({
            "OBJECT_NAME": "SAT %05d (TEST-%d)" % (number, i % 97),
            "OBJECT_ID": "%04d-%03d%s" % (1990 + i % 36, 1 + i % 300, "ABCDEFGH"[i % 8]),
            "EPOCH": "2026-%02d-%02dT%02d:%02d:%02d.%06d" % (
                1 + (i % 12), 1 + (i % 28), rng.randrange(24), rng.randrange(60), rng.randrange(60),
                rng.randrange(1000000)),
            "MEAN_MOTION": round(rng.uniform(1.0, 16.4), 8),
            "ECCENTRICITY": round(rng.uniform(0.0, 0.2), 7),
            "INCLINATION": round(rng.uniform(0.0, 180.0), 4),
            "RA_OF_ASC_NODE": round(rng.uniform(0.0, 360.0), 4),
            "ARG_OF_PERICENTER": round(rng.uniform(0.0, 360.0), 4),
            "MEAN_ANOMALY": round(rng.uniform(0.0, 360.0), 4),
            "EPHEMERIS_TYPE": 0,
            "CLASSIFICATION_TYPE": "U",
            "NORAD_CAT_ID": number,
            "ELEMENT_SET_NO": 999,
            "REV_AT_EPOCH": rng.randrange(100000),
            "BSTAR": float("%.4e" % rng.uniform(-1e-3, 1e-3)),
            "MEAN_MOTION_DOT": round(rng.uniform(-1e-4, 1e-4), 8),
            "MEAN_MOTION_DDOT": 0,
        })
    return sets


def timed(command, cwd):
    """Wall seconds, CPU seconds and peak resident kilobytes of one run of `command`."""
    start = time.perf_counter()
    r = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd, capture_output=True, text=True)
    elapsed = time.perf_counter() - start  # /usr/bin/time tells the wall time only to 10 ms
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), r.stderr))
    peak = None
    cpu = 0.0
    for line in r.stderr.splitlines():
        line = line.strip()
        if line.startswith("User time (seconds)") or line.startswith("System time (seconds)"):
            cpu += float(line.rsplit(" ", 1)[1])
        elif line.startswith("Maximum resident set size"):
            peak = int(line.rsplit(" ", 1)[1])
    return elapsed, cpu, peak


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--getbul", required=True)
    ap.add_argument("--sets", type=int, default=30000)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--keep")
    ap.add_argument("--folder", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    args = ap.parse_args()
    getbul = os.path.abspath(args.getbul)

    folder = args.keep or tempfile.mkdtemp(prefix="omm_bench_", dir=args.folder)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "sets.json")
    with open(path, "w") as f:
        json.dump(omm_sets(args.sets), f, separators=(",", ":"))
    size = os.path.getsize(path)

    load = "import json\nwith open('sets.json', 'rb') as f:\n    json.load(f)\n"
    # Python's start-up alone, so that json.load's own share can be told.
    runs = {"getbul --no-select": [getbul, "--no-select", "sets.json"],
            "python3 json.load": [PYTHON, "-c", load],
            "python3 (start-up only)": [PYTHON, "-c", "import json"]}
    figures = {name: [] for name in runs}
    for _ in range(args.runs):
        for name, command in runs.items():
            figures[name].append(timed(command, folder))

    print("%d OMM JSON sets, %.1f MB, in %s, load average %s (%d cores), median of %d runs"
          % (args.sets, size / 1e6, folder, " ".join("%.1f" % x for x in os.getloadavg()), os.cpu_count(),
             args.runs))
    medians = {}
    for name, results in figures.items():
        wall = statistics.median(w for w, _, _ in results)
        cpu = statistics.median(c for _, c, _ in results)
        peak = statistics.median(p for _, _, p in results)
        medians[name] = wall
        print("  %-26s %7.0f ms wall  %7.0f ms CPU  %6.1f MB peak" % (name, wall * 1000, cpu * 1000, peak / 1024))
    ratio = medians["python3 json.load"] / medians["getbul --no-select"]
    print("  json.load / getbul: %.2f (goal: 2 or more)" % ratio)
    if not args.keep:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)


if __name__ == "__main__":
    main()
