#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compare the orbit engine with SGP4 for a few real element sets.

The engine is a Keplerian ellipse with secular J2 drift of node and
perigee; SGP4 (python3-sgp4, the reference model for two-line element
sets) adds drag, long- and short-period terms and, for deep-space orbits,
lunar and solar terms. This script tells how far apart the two are, as a
user of the engine would see it: the angle between the two directions to
the satellite while SGP4 has it above the horizon, and the differences in
rise and set times, for the 24 hours that end one, three and seven days
after the element set's epoch.

Usage: compare_sgp4.py --tool PATH/engine_lookangles [--check] [--step SECONDS]
       compare_sgp4.py --by-revolution --tool NAME=PATH [--tool NAME=PATH ...]
  --check  exit 1 when a figure exceeds its generous bound (a guard
           against gross faults of the engine, not an accuracy claim).
  --by-revolution  the low orbit 28057 without drag terms, its revolution
           number set to about 5,000, 30,000, 60,000 and 95,000, over the
           24 hours that end 1, 30 and 200 days after its epoch: one table
           row per case and one column pair per tool (two builds of the
           engine side by side, for instance).
"""
import argparse
import math
import os
import subprocess
import sys

from sgp4.api import Satrec, WGS72
from sgp4.propagation import gstime

# The 2006 verification sets, our copy of the file python3-sgp4 ships.
TLE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fixtures", "sgp4", "SGP4-VER.TLE")
RADIUS_KM = 6378.135      # WGS-72, as SGP4 uses it
FLATTENING = 1 / 298.26   # WGS-72
DEG = math.pi / 180

# (catalogue number, description, station or None for one under the
# satellite, and the --check bounds: max angle deg, max rise/set error s)
CASES = [
    ("28057", "low orbit, 98.4 deg, 14.35 rev/day, e 0.0001", (52.4, 346.6), (6.0, 120.0)),
    ("06251", "low orbit with strong drag, 58.1 deg, 15.56 rev/day", (52.4, 346.6), (5.0, 120.0)),
    ("08195", "high eccentricity (Molniya), 64.2 deg, e 0.688", (52.4, 346.6), (5.0, 600.0)),
    ("26900", "geostationary, 0.02 deg, 1.0027 rev/day", None, (0.5, None)),
]
WINDOWS = [(0.0, 1.0), (2.0, 3.0), (6.0, 7.0)]  # days after epoch


def read_tles():
    lines = [l.rstrip("\n") for l in open(TLE_FILE) if l.startswith(("1 ", "2 "))]
    tles = {}
    for a, b in zip(lines, lines[1:]):
        if a.startswith("1 ") and b.startswith("2 ") and a[2:7] == b[2:7]:
            tles[a[2:7].strip().zfill(5)] = (a[:69], b[:69])
    return tles


def engine_elements(line1, line2):
    """The element record fields, as the converter takes them from a TLE."""
    year = float(line1[18:20])
    day = float(line1[20:32])
    return dict(year=year, day=day, incl=float(line2[8:16]), raan=float(line2[17:25]),
                ecc=float("0." + line2[26:33].strip()), argp=float(line2[34:42]),
                mean_anomaly=float(line2[43:51]), motion=float(line2[52:63]),
                orbit=float(line2[63:68] or 0))


def station_ecef(lat, west):
    lat_r, lon_r = lat * DEG, -west * DEG
    e2 = FLATTENING * (2 - FLATTENING)
    n = RADIUS_KM / math.sqrt(1 - e2 * math.sin(lat_r) ** 2)
    return (n * math.cos(lat_r) * math.cos(lon_r), n * math.cos(lat_r) * math.sin(lon_r),
            n * (1 - e2) * math.sin(lat_r))


def look_angles(lat, west, ecef):
    lat_r, lon_r = lat * DEG, -west * DEG
    sx, sy, sz = station_ecef(lat, west)
    rx, ry, rz = ecef[0] - sx, ecef[1] - sy, ecef[2] - sz
    h = math.cos(lon_r) * rx + math.sin(lon_r) * ry
    up = math.cos(lat_r) * h + math.sin(lat_r) * rz
    north = -math.sin(lat_r) * h + math.cos(lat_r) * rz
    east = math.cos(lon_r) * ry - math.sin(lon_r) * rx
    rng = math.sqrt(rx * rx + ry * ry + rz * rz)
    return math.atan2(east, north) / DEG % 360, math.asin(up / rng) / DEG, rng


def sgp4_ecef(sat, days):
    jd, fr = sat.jdsatepoch, sat.jdsatepochF + days
    err, r, _ = sat.sgp4(jd, fr)
    if err:
        return None
    theta = gstime(jd + fr)  # TEME to Earth-fixed, polar motion ignored
    c, s = math.cos(theta), math.sin(theta)
    return (c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2])


def sub_point_west(ecef):
    return (-math.atan2(ecef[1], ecef[0]) / DEG) % 360


def separation(az1, el1, az2, el2):
    c = (math.sin(el1 * DEG) * math.sin(el2 * DEG)
         + math.cos(el1 * DEG) * math.cos(el2 * DEG) * math.cos((az1 - az2) * DEG))
    return math.acos(max(-1.0, min(1.0, c))) / DEG


def run_engine(tool, station, el, times):
    args = [tool, str(station[0]), str(station[1]), "0", str(el["year"]), repr(el["day"]),
            str(el["incl"]), str(el["raan"]), str(el["ecc"]), str(el["argp"]),
            str(el["mean_anomaly"]), repr(el["motion"]), str(el["orbit"])]
    text = "".join("%.10f\n" % t for t in times)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    rows = [list(map(float, line.split())) for line in out.splitlines()]
    if len(rows) != len(times):
        raise RuntimeError("engine_lookangles gave %d rows for %d times" % (len(rows), len(times)))
    return [(r[1], r[2], r[3]) for r in rows]


def crossings(times_s, elevations):
    """Rise (+1) and set (-1) instants in seconds, linearly interpolated."""
    found = []
    for i in range(1, len(elevations)):
        a, b = elevations[i - 1], elevations[i]
        if (a < 0) != (b < 0):
            t = times_s[i - 1] + (times_s[i] - times_s[i - 1]) * a / (a - b)
            found.append((t, 1 if b >= 0 else -1))
    return found


def rise_set_errors(reference, engine):
    errors = []
    for t, kind in reference:
        candidates = [abs(t - u) for u, k in engine if k == kind]
        if candidates:
            errors.append(min(candidates))
    return errors


REVOLUTIONS = [5000, 30000, 60000, 95000]
AGES = [1, 30, 200]  # days from the epoch to the end of the 24-hour window


def without_drag(line1, line2, revolution):
    """The element set with its drag terms zeroed and another revolution number."""
    line1 = line1[:33] + " .00000000 " + " 00000-0 " + " 00000-0" + line1[61:]
    line2 = line2[:63] + "%5d" % revolution + line2[68:]
    return line1, line2


def angles_against_sgp4(tool, station, line1, line2, start, end, step):
    sat = Satrec.twoline2rv(line1, line2, WGS72)
    el = engine_elements(line1, line2)
    count = int(round((end - start) * 86400 / step))
    ref, times = [], []
    for k in range(count + 1):
        d = start + k * step / 86400
        e = sgp4_ecef(sat, d)
        if e is not None:
            ref.append(look_angles(station[0], station[1], e))
            times.append(d)
    eng = run_engine(tool, station, el, [el["day"] + d for d in times])
    return [separation(r[0], r[1], g[0], g[1]) for r, g in zip(ref, eng) if r[1] > 0]


def by_revolution(tools, step):
    line1, line2 = read_tles()["28057"]
    station = (52.4, 346.6)
    names = [name for name, _ in tools]
    print("28057 without drag terms, station %.2f N, %.2f W; angle to SGP4 in degrees, "
          "mean / max over the 24 hours that end at the age\n" % station)
    print("| revolution | age (days) | " + " | ".join("%s mean | %s max" % (n, n) for n in names) + " |")
    print("|---|---|" + "---|---|" * len(names))
    for revolution in REVOLUTIONS:
        l1, l2 = without_drag(line1, line2, revolution)
        for age in AGES:
            cells = []
            for _, tool in tools:
                seps = angles_against_sgp4(tool, station, l1, l2, age - 1.0, float(age), step)
                cells.append("%.2f | %.2f" % (sum(seps) / len(seps), max(seps)))
            print("| %d | %d | %s |" % (revolution, age, " | ".join(cells)))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, action="append",
                        help="path of engine_lookangles (NAME=PATH with --by-revolution)")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--by-revolution", action="store_true")
    parser.add_argument("--step", type=float, default=20.0, help="sampling step, seconds")
    opts = parser.parse_args()
    if opts.by_revolution:
        return by_revolution([t.split("=", 1) if "=" in t else (t, t) for t in opts.tool], opts.step)
    opts.tool = opts.tool[-1]

    tles = read_tles()
    failures = []
    print("Engine against SGP4 (%s)" % TLE_FILE)
    print("angle: separation of the two directions while SGP4 has the satellite above the horizon")
    print("rise/set: |difference| of matching horizon crossings\n")
    header = "%-6s %-10s %8s %9s %9s %9s %7s %9s %9s" % (
        "sat", "window(d)", "points", "mean(deg)", "rms(deg)", "max(deg)", "passes",
        "mean(s)", "max(s)")
    for number, description, station, bounds in CASES:
        line1, line2 = tles[number]
        sat = Satrec.twoline2rv(line1, line2, WGS72)
        el = engine_elements(line1, line2)
        if station is None:  # a station under the satellite, 40 degrees north
            station = (40.0, round(sub_point_west(sgp4_ecef(sat, 0.0)), 2))
        print("%s: %s; station %.2f N, %.2f W" % (number, description, station[0], station[1]))
        print(header)
        for start, end in WINDOWS:
            count = int(round((end - start) * 86400 / opts.step))
            offsets = [start + k * opts.step / 86400 for k in range(count + 1)]
            ref, times = [], []
            for d in offsets:
                e = sgp4_ecef(sat, d)
                if e is not None:
                    ref.append(look_angles(station[0], station[1], e))
                    times.append(d)
            eng = run_engine(opts.tool, station, el, [el["day"] + d for d in times])
            seps = [separation(r[0], r[1], g[0], g[1]) for r, g in zip(ref, eng) if r[1] > 0]
            secs = [d * 86400 for d in times]
            rs = rise_set_errors(crossings(secs, [r[1] for r in ref]),
                                 crossings(secs, [g[1] for g in eng]))
            mean = sum(seps) / len(seps) if seps else float("nan")
            rms = math.sqrt(sum(s * s for s in seps) / len(seps)) if seps else float("nan")
            worst = max(seps) if seps else float("nan")
            rs_mean = sum(rs) / len(rs) if rs else float("nan")
            rs_max = max(rs) if rs else float("nan")
            passes = sum(1 for t, k in crossings(secs, [r[1] for r in ref]) if k == 1)
            print("%-6s %4.0f-%-5.0f %8d %9.3f %9.3f %9.3f %7d %9.1f %9.1f" % (
                number, start, end, len(seps), mean, rms, worst, passes, rs_mean, rs_max))
            if opts.check and start == 0.0:
                if not seps or worst > bounds[0]:
                    failures.append("%s: max angle %.3f deg above %.1f" % (number, worst, bounds[0]))
                if bounds[1] is not None and rs and rs_max > bounds[1]:
                    failures.append("%s: rise/set %.1f s above %.0f" % (number, rs_max, bounds[1]))
        print()
    for f in failures:
        print("CHECK FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
