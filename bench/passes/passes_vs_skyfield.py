#!/usr/bin/python3
"""Benchmark: the passes of 1,000 element sets over 7 days, `vellor passes
--elements` against Skyfield's find_events, timed in the same run.

The sets are the sample bulletin's real ones (sample/NASADATA.ORB, 83
sets), repeated with node and mean anomaly shifted (node + 7.3 k deg,
mean anomaly + 41.7 k deg for copy k) so that every orbit differs.
Station 48.14 N 11.58 E 520 m, span 7 days from 21 January 2018 0h UTC,
horizon 0 degrees. vellor is one process per run (reading the file,
finding, writing CSV), with --jobs 1, 2, 4, ... and all cores; Skyfield
(Debian's, SGP4 in pure Python, as a Debian user gets it) runs in this
process, one satellite after the other.

Usage: passes_vs_skyfield.py --vellor build/bin/vellor [--sets 1000]
       [--skyfield-sets N]   time Skyfield on the first N sets only and
                             scale to all (its time per set is even)
"""
import argparse
import os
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vellor", required=True)
    ap.add_argument("--sets", type=int, default=1000)
    ap.add_argument("--skyfield-sets", type=int, default=0)
    ap.add_argument("--days", type=float, default=7.0)
    args = ap.parse_args()
    vellor = os.path.abspath(args.vellor)

    real = tle_sets.read_bulletin(SAMPLE)
    sets = [tle_sets.shifted(real[i % len(real)], i // len(real)) for i in range(args.sets)]
    cores = os.cpu_count() or 1
    jobs = sorted({j for j in (1, 2, 4, 8, 16, 32, 64) if j < cores} | {cores})

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "sets.tle")
        tle_sets.write_3le(path, sets)
        cmd = [vellor, "passes", "--elements", path, "--start", "2018-01-21T00:00:00Z", "--hours",
               str(args.days * 24), "--station", "%g,%g,%g" % (LAT, LON, HEIGHT), "--format", "csv"]
        vellor_s, vellor_cpu = {}, {}
        passes = 0
        for j in jobs:
            best = None
            for _ in range(5):  # best of five, the machine is shared
                used = resource.getrusage(resource.RUSAGE_CHILDREN)
                t = time.perf_counter()
                out = subprocess.run(cmd + ["--jobs", str(j)], check=True, capture_output=True, text=True,
                                     cwd=tmp).stdout
                dt = time.perf_counter() - t
                now = resource.getrusage(resource.RUSAGE_CHILDREN)
                cpu = now.ru_utime - used.ru_utime + now.ru_stime - used.ru_stime
                if best is None or dt < best:
                    best, vellor_cpu[j] = dt, cpu
            vellor_s[j] = best
            passes = out.count("\n") - 1

    ts = load.timescale(builtin=True)
    station = wgs84.latlon(LAT, LON, elevation_m=HEIGHT)
    t0 = ts.utc(2018, 1, 21)
    t1 = ts.utc(2018, 1, 21 + args.days)
    timed = sets[: args.skyfield_sets] if args.skyfield_sets else sets
    events = 0
    t = time.perf_counter()
    for name, l1, l2 in timed:
        times, ev = EarthSatellite(l1, l2, name, ts).find_events(station, t0, t1, altitude_degrees=0.0)
        events += int((ev == 0).sum())
    sky = (time.perf_counter() - t) * len(sets) / len(timed)

    print("%d element sets, %g days, %d cores; vellor found %d passes, Skyfield %d rises%s" % (
        len(sets), args.days, cores, passes, events * len(sets) // len(timed),
        "" if len(timed) == len(sets) else " (scaled from %d sets)" % len(timed)))
    print("Skyfield find_events: %.1f s" % sky)
    print("load average at the end: %.1f" % os.getloadavg()[0])
    print("| vellor --jobs | time (s) | CPU time (s) | speed-up over 1 job | times faster than Skyfield |")
    print("|---|---|---|---|---|")
    for j in jobs:
        print("| %d | %.3f | %.2f | %.1f | %.0f |" % (j, vellor_s[j], vellor_cpu[j], vellor_s[1] / vellor_s[j],
                                                   sky / vellor_s[j]))


if __name__ == "__main__":
    main()
