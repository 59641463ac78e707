#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Benchmark: the passes of 1,000 element sets over 7 days, `vellor passes
--elements` on both engines against Skyfield's find_events, timed in the
same run; then 30,000 sets over 7 days on SGP4 on all cores, with the
peak memory.

The sets are the sample bulletin's real ones (sample/NASADATA.ORB, 83
sets), repeated with node and mean anomaly shifted (node + 7.3 k deg,
mean anomaly + 41.7 k deg for copy k) so that every orbit differs.
Station 48.14 N 11.58 E 520 m, span 7 days from 21 January 2018 0h UTC,
horizon 0 degrees. vellor is one process per run (reading the file,
finding, writing CSV), best of three; Skyfield (Debian's, as a Debian user
gets it) runs in this process, one satellite after the other, on the
first --skyfield-sets sets, scaled to all (its time per set is even).
The peak memory is the maximum resident set size /usr/bin/time -v reports.

Usage: passes_vs_skyfield.py --vellor build/bin/vellor [--sets 1000] [--skyfield-sets 100]
       [--big-sets 30000] [--lookups build/bench/passes_lookups_bench]
       [--baseline OTHER_VELLOR]   the same runs of another build, for a before and after
"""
import argparse
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

from skyfield.api import EarthSatellite, load, wgs84

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "passes"))
import tle_sets  # noqa: E402

SAMPLE = os.path.join(HERE, "..", "..", "sample", "NASADATA.ORB")
LAT, LON, HEIGHT = 48.14, 11.58, 520.0


def command(vellor, path, days, engine, jobs):
    return [vellor, "passes", "--elements", path, "--start", "2018-01-21T00:00:00Z", "--hours", str(days * 24),
            "--station", "%g,%g,%g" % (LAT, LON, HEIGHT), "--format", "csv", "--engine", engine] + (
        ["--jobs", str(jobs)] if jobs else [])


def best_of(cmd, cwd, runs=3):
    """(wall seconds, CPU seconds, passes) of the fastest of `runs` runs."""
    best = None
    for _ in range(runs):
        used = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = time.perf_counter()
        out = subprocess.run(cmd, check=True, capture_output=True, text=True, cwd=cwd).stdout
        dt = time.perf_counter() - t
        now = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = now.ru_utime - used.ru_utime + now.ru_stime - used.ru_stime
        if best is None or dt < best[0]:
            best = (dt, cpu, out.count("\n") - 1)
    return best


def with_peak_memory(cmd, cwd):
    """(wall seconds, peak resident MB, passes) under /usr/bin/time -v."""
    t = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, check=True, capture_output=True, text=True, cwd=cwd)
    dt = time.perf_counter() - t
    kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1))
    return dt, kb / 1024.0, p.stdout.count("\n") - 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vellor", required=True)
    ap.add_argument("--baseline")
    ap.add_argument("--sets", type=int, default=1000)
    ap.add_argument("--skyfield-sets", type=int, default=100)
    ap.add_argument("--big-sets", type=int, default=30000)
    ap.add_argument("--days", type=float, default=7.0)
    ap.add_argument("--lookups")
    args = ap.parse_args()
    builds = [("this build", os.path.abspath(args.vellor))]
    if args.baseline:
        builds.append(("baseline", os.path.abspath(args.baseline)))

    real = tle_sets.read_bulletin(SAMPLE)
    sets = [tle_sets.shifted(real[i % len(real)], i // len(real)) for i in range(args.sets)]
    big = [tle_sets.shifted(real[i % len(real)], i // len(real)) for i in range(args.big_sets)]
    cores = os.cpu_count() or 1
    load_start = os.getloadavg()[0]

    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "sets.tle")
        tle_sets.write_3le(path, sets)
        for label, vellor in builds:
            for engine in ("sgp4", "kepler"):
                for jobs in (1, 0):
                    wall, cpu, passes = best_of(command(vellor, path, args.days, engine, jobs), tmp)
                    rows.append((label, engine, jobs or cores, wall, cpu, passes))

        ts = load.timescale(builtin=True)
        station = wgs84.latlon(LAT, LON, elevation_m=HEIGHT)
        t0 = ts.utc(2018, 1, 21)
        t1 = ts.utc(2018, 1, 21 + args.days)
        timed = sets[: args.skyfield_sets] if args.skyfield_sets else sets
        t = time.perf_counter()
        for name, l1, l2 in timed:
            EarthSatellite(l1, l2, name, ts).find_events(station, t0, t1, altitude_degrees=0.0)
        sky = (time.perf_counter() - t) * len(sets) / len(timed)

        bigpath = os.path.join(tmp, "big.tle")
        tle_sets.write_3le(bigpath, big)
        big_rows = []
        for label, vellor in builds:
            big_rows.append((label,) + with_peak_memory(command(vellor, bigpath, args.days, "sgp4", 0), tmp))

    print("%d element sets, %g days, %d cores; load average %.1f at the start, %.1f at the end" % (
        len(sets), args.days, cores, load_start, os.getloadavg()[0]))
    print("Skyfield find_events: %.1f s (timed on %d sets, scaled)" % (sky, len(timed)))
    print()
    print("| build | engine | jobs | time (s) | CPU time (s) | passes | times faster than Skyfield |")
    print("|---|---|---|---|---|---|---|")
    for label, engine, jobs, wall, cpu, passes in rows:
        print("| %s | %s | %d | %.3f | %.2f | %d | %.0f |" % (label, engine, jobs, wall, cpu, passes, sky / wall))
    for label in dict.fromkeys(r[0] for r in rows):
        one = {r[1]: r[3] for r in rows if r[0] == label and r[2] == 1}
        print("%s: SGP4 search %.2f times the Kepler search (one job)" % (label, one["sgp4"] / one["kepler"]))
    print()
    print("| build | %d sets, %g days, SGP4, all cores | time (s) | peak memory (MB) | passes |" % (
        len(big), args.days))
    print("|---|---|---|---|---|")
    for label, wall, mb, passes in big_rows:
        print("| %s | | %.2f | %.1f | %d |" % (label, wall, mb, passes))
    if args.lookups:
        print()
        print(subprocess.run([args.lookups], check=True, capture_output=True, text=True).stdout, end="")


if __name__ == "__main__":
    main()
