#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compare the SGP4 library's look angles with Skyfield's.

For every element set of a TLE file (the sample bulletin by default), the
library (through sgp4_lookangles) and Skyfield (Debian's python3-skyfield,
its own SGP4 and its own Earth model) give azimuth, elevation, range and
range rate from one station every STEP seconds for HOURS hours from the
set's epoch. Skyfield is asked twice: once with its clock set so that UT1
equals UTC (delta T = TT - UTC), the library's own assumption, so that the
figures show the propagation, the frames and the station alone; and once
with Skyfield's own UT1 - UTC, so that they show what taking UTC for UT1
costs.

Usage: compare_skyfield.py --tool PATH/sgp4_lookangles [--elements FILE]
         [--hours N] [--step SECONDS] [--check]
  --check  exit 1 when, with UT1 = UTC, any pointing difference
           exceeds 0.01 degree or any range difference 1 km.
"""
import argparse
import math
import subprocess
import sys

from skyfield.api import EarthSatellite, load, wgs84

STATION = (48.15, 11.58, 0.52)  # the sample's station: Munich, degrees north and east, km
DEG = math.pi / 180


def read_tles(path):
    text = open(path, encoding="latin-1").read().replace("\r", "")
    lines = [l for l in text.split("\n") if l.startswith(("1 ", "2 "))]
    pairs, names, prev = [], [], ""
    all_lines = text.split("\n")
    for i, l in enumerate(all_lines):
        if l.startswith("1 ") and i + 1 < len(all_lines) and all_lines[i + 1].startswith("2 "):
            pairs.append((l[:69], all_lines[i + 1][:69]))
            names.append(prev.strip() or l[2:7])
        prev = l
    return names, pairs


def separation(az1, el1, az2, el2):
    c = (math.sin(el1 * DEG) * math.sin(el2 * DEG)
         + math.cos(el1 * DEG) * math.cos(el2 * DEG) * math.cos((az1 - az2) * DEG))
    return math.acos(max(-1.0, min(1.0, c))) / DEG


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--elements", default="sample/NASADATA.ORB")
    parser.add_argument("--hours", type=float, default=24.0)
    parser.add_argument("--step", type=float, default=60.0)
    parser.add_argument("--check", action="store_true")
    opts = parser.parse_args()

    names, pairs = read_tles(opts.elements)
    real = load.timescale()
    station = wgs84.latlon(STATION[0], STATION[1], elevation_m=STATION[2] * 1000)
    count = int(opts.hours * 3600 / opts.step) + 1
    minutes = [k * opts.step / 60 for k in range(count)]
    request = "".join("%d %.10f\n" % (i, m) for i in range(len(pairs)) for m in minutes)
    out = subprocess.run([opts.tool, opts.elements, str(STATION[0]), str(STATION[1]), str(STATION[2])],
                         input=request, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != len(pairs) * count:
        raise RuntimeError("sgp4_lookangles gave %d lines for %d requests" % (len(out), len(pairs) * count))

    print("SGP4 library against Skyfield %s, %d sets of %s, %g h from each epoch every %g s,"
          % (__import__("skyfield").__version__, len(pairs), opts.elements, opts.hours, opts.step))
    print("station %.2f N %.2f E %.0f m; figures while the satellite is above the horizon\n"
          % (STATION[0], STATION[1], STATION[2] * 1000))
    print("| satellite | points up | pointing, UT1 = UTC (arcsec) | range, UT1 = UTC (m) |"
          " range rate, UT1 = UTC (mm/s) | pointing, real UT1 (deg) | range, real UT1 (m) |")
    print("|---|---|---|---|---|---|---|")
    worst = [0.0] * 5
    failures = []
    for i, (l1, l2) in enumerate(pairs):
        sat = EarthSatellite(l1, l2, names[i], real)
        year = int(l1[18:20])
        year += 2000 if year < 57 else 1900
        day = float(l1[20:32])
        seconds = [(day - 1) * 86400 + m * 60 for m in minutes]
        ours = [out[i * count + k].split() for k in range(count)]
        figures = []
        for same in (True, False):
            t = real.utc(year, 1, 1, 0, 0, seconds)
            if same:  # delta T = TT - UT1 made TT - UTC: UT1 = UTC
                same_clock = load.timescale(delta_t=float(t.delta_t[0] + t.dut1[0]))
                t = same_clock.utc(year, 1, 1, 0, 0, seconds)
            topo = (sat - station).at(t)
            alt, az, dist = topo.altaz()
            rate = topo.frame_latlon_and_rates(station)[5].km_per_s
            sep = rng = rr = 0.0
            up = 0
            for k in range(count):
                if ours[k][0] == "error" or alt.degrees[k] <= 0:
                    continue
                a, e, r, v = map(float, ours[k])
                up += 1
                sep = max(sep, separation(a, e, az.degrees[k], alt.degrees[k]))
                rng = max(rng, abs(r - dist.km[k]) * 1000)
                rr = max(rr, abs(v - rate[k]) * 1e6)
            figures.append((up, sep, rng, rr))
        (up, s1, r1, v1), (_, s2, r2, _) = figures
        for j, f in enumerate((s1, r1, v1, s2, r2)):
            worst[j] = max(worst[j], f)
        print("| %s | %d | %.3f | %.3f | %.3f | %.4f | %.0f |" % (names[i], up, s1 * 3600, r1, v1, s2, r2))
        if opts.check and (s1 > 0.01 or r1 > 1000):
            failures.append("%s: %.4f deg, %.0f m" % (names[i], s1, r1))
    print("| **largest** | | %.3f | %.3f | %.3f | %.4f | %.0f |" % (worst[0] * 3600, *worst[1:]))
    for f in failures:
        print("CHECK FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
