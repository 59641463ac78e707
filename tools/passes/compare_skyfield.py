#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Passes of `vellor passes` against a dense Skyfield scan (SGP4).

The reference is not Skyfield's find_events, which over a span of days
merges two real passes of a Molniya or a transfer orbit into one and
puts some low-orbit LOS seconds late (at its own altitude of -0.19 deg).
It is a dense scan: the altitude every 5 s over the span, each crossing
of the horizon and each local maximum refined by bisection (on the
altitude, and on its slope) to a hundredth of a second. A pass is a run
of samples at or above the horizon; its culminations are the local
maxima that stand 0.1 deg above the lowest point between them and any
higher one (as vellor keeps them); its TCA is the highest.

The same element sets (the low orbits of the sample bulletin, a Molniya
orbit and a transfer orbit of two culminations), the same station (the
sample's, 48.14 N 11.58 E, 520 m) and span (three days from 21 January
2018 0h UTC), horizon 0 degrees. vellor gives whole seconds: its AOS is
the first second at or above the horizon, so it is compared with the
crossing rounded up, its LOS with the crossing rounded down. For every
pass both find (overlapping AOS-LOS intervals): the differences of AOS,
TCA and LOS in seconds and of the highest elevation in degrees (TCA and
the highest elevation as whole seconds too: the scan's highest whole
second next to its refined maximum); the
passes found by one side only that peak more than 0.1 deg above the
horizon (below that neither side promises to see them). Passes cut by the
span's start or end are left out of the timing figures.

Usage: compare_skyfield.py --vellor build/bin/vellor [--days 3] [--engine kepler|sgp4] [--check]
                           [--low-sets N]
--check (with --engine sgp4): exit status 1 unless, for every group, the
median AOS, TCA and LOS differences are at most 1 s and the worst at most
3 s, the highest elevations agree within 0.05 deg, and no pass is found
by one side only.
Needs Debian's python3-skyfield (run with /usr/bin/python3).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

import numpy as np
from skyfield.api import EarthSatellite, load, wgs84

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tle_sets  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "..", "sample", "NASADATA.ORB")
LAT, LON, HEIGHT = 48.14, 11.58, 520.0
START = (2018, 1, 21)
STEP_S = 5.0          # the scan's step
REFINED_S = 0.01      # bisection ends here
MARGIN_DEG = 0.1      # a pass or a culmination stands this far above its surroundings
DAY_S = 86400.0


class Scan:
    """Altitudes of one satellite from one station at seconds from t0."""

    def __init__(self, sat, station, ts, t0):
        self.diff = sat - station
        self.ts = ts
        self.t0 = t0

    def alt(self, seconds):
        t = self.ts.tt_jd(self.t0.tt + np.asarray(seconds, dtype=float) / DAY_S)
        return self.diff.at(t).altaz()[0].degrees


def refine_crossings(scan, lo, hi):
    """Each horizon crossing in (lo, hi) by bisection; lo and hi on either side."""
    lo, hi = np.array(lo, dtype=float), np.array(hi, dtype=float)
    if lo.size == 0:
        return lo
    up_lo = scan.alt(lo) >= 0.0
    while np.max(hi - lo) > REFINED_S:
        mid = (lo + hi) / 2
        same = (scan.alt(mid) >= 0.0) == up_lo
        lo = np.where(same, mid, lo)
        hi = np.where(same, hi, mid)
    return (lo + hi) / 2


def refine_maxima(scan, lo, hi):
    """Each local maximum in (lo, hi) by bisection on the altitude's slope."""
    lo, hi = np.array(lo, dtype=float), np.array(hi, dtype=float)
    if lo.size == 0:
        return lo, lo
    h = REFINED_S / 4
    while np.max(hi - lo) > REFINED_S:
        mid = (lo + hi) / 2
        rising = scan.alt(mid + h) > scan.alt(mid - h)
        lo = np.where(rising, mid, lo)
        hi = np.where(rising, hi, mid)
    t = (lo + hi) / 2
    return t, scan.alt(t)


def prominent(points):
    """The maxima (time, alt) of a profile in time order that stand MARGIN_DEG out."""
    alts = [a for _, a, _ in points]
    n = len(points)
    highest = max(range(n), key=lambda i: (alts[i], -i))
    out = []
    for i in range(n):
        if not points[i][2]:
            continue  # a minimum or an end
        if i == highest:
            out.append(points[i])
            continue
        left = right = alts[i]
        for j in range(i - 1, -1, -1):
            if alts[j] >= alts[i]:
                break
            left = min(left, alts[j])
        for j in range(i + 1, n):
            if alts[j] > alts[i]:
                break
            right = min(right, alts[j])
        if alts[i] - max(left, right) >= MARGIN_DEG:
            out.append(points[i])
    return out


def highest_second(scan, t, aos, los):
    """The whole second of the highest altitude near the refined maximum t
    (within the pass), and that altitude: what vellor, which counts whole
    seconds, gives as TCA and highest elevation."""
    near = np.arange(np.floor(t) - 2, np.ceil(t) + 3)
    near = near[(near >= np.ceil(aos)) & (near <= np.floor(los))]
    if near.size == 0:
        return t, float(scan.alt(t))
    alts = scan.alt(near)
    i = int(np.argmax(alts))
    return float(near[i]), float(alts[i])


def dense_passes(sat, station, ts, t0, seconds):
    """The passes of the dense scan: aos, tca, los (seconds from t0, float), max, cut, culminations."""
    scan = Scan(sat, station, ts, t0)
    grid = np.arange(0.0, seconds + STEP_S / 2, STEP_S)
    grid[-1] = min(grid[-1], seconds)
    alt = scan.alt(grid)
    up = alt >= 0.0
    rises = np.nonzero(~up[:-1] & up[1:])[0]
    sets = np.nonzero(up[:-1] & ~up[1:])[0]
    rise_t = refine_crossings(scan, grid[rises], grid[rises + 1])
    set_t = refine_crossings(scan, grid[sets], grid[sets + 1])
    # Local maxima and minima of the samples, refined.
    inner = np.arange(1, len(grid) - 1)
    is_max = (alt[inner] >= alt[inner - 1]) & (alt[inner] > alt[inner + 1])
    is_min = (alt[inner] <= alt[inner - 1]) & (alt[inner] < alt[inner + 1])
    mx = inner[is_max]
    mn = inner[is_min]
    mx_t, mx_a = refine_maxima(scan, grid[mx - 1], grid[mx + 1])
    # a minimum is the maximum of the negated altitude: bisection on the slope the other way
    lo, hi = grid[mn - 1].astype(float), grid[mn + 1].astype(float)
    h = REFINED_S / 4
    while lo.size and np.max(hi - lo) > REFINED_S:
        mid = (lo + hi) / 2
        falling = scan.alt(mid + h) < scan.alt(mid - h)
        lo = np.where(falling, mid, lo)
        hi = np.where(falling, hi, mid)
    mn_t = (lo + hi) / 2
    mn_a = scan.alt(mn_t) if mn_t.size else mn_t

    events = [(t, "aos") for t in rise_t] + [(t, "los") for t in set_t]
    events.sort()
    passes = []
    start = 0.0 if up[0] else None
    for t, kind in events:
        if kind == "aos":
            start = t
        elif start is not None:
            passes.append([start, t, start == 0.0, False])
            start = None
    if start is not None:
        passes.append([start, seconds, start == 0.0, True])
    out = []
    for aos, los, cut_start, cut_end in passes:
        profile = [(aos, float(scan.alt(aos)), False)]
        profile += [(float(t), float(a), True) for t, a in zip(mx_t, mx_a) if aos < t < los]
        profile += [(float(t), float(a), False) for t, a in zip(mn_t, mn_a) if aos < t < los]
        profile.append((los, float(scan.alt(los)), False))
        profile.sort()
        if not any(p[2] for p in profile):  # the highest at an end of a cut pass
            top = max(profile, key=lambda p: p[1])
            profile[profile.index(top)] = (top[0], top[1], True)
        culm = prominent(profile)
        top = max(culm, key=lambda p: p[1])
        whole_t, whole_a = highest_second(scan, top[0], aos, los)
        out.append({"aos": aos, "los": los, "tca": whole_t, "max": whole_a, "cut": cut_start or cut_end,
                    "culminations": len(culm), "tca_exact": top[0]})
    # Peaks between the samples that no sample caught: a local maximum of
    # the samples just below the horizon that the refinement finds above it.
    for t, a in zip(mx_t, mx_a):
        if a >= 0.0 and not any(p["aos"] <= t <= p["los"] for p in out):
            lo_t = refine_crossings(scan, [t - STEP_S], [t])[0]
            hi_t = refine_crossings(scan, [t], [t + STEP_S])[0]
            whole_t, whole_a = highest_second(scan, float(t), lo_t, hi_t)
            out.append({"aos": lo_t, "los": hi_t, "tca": whole_t, "max": whole_a, "cut": False,
                        "culminations": 1, "tca_exact": float(t)})
    out.sort(key=lambda p: p["aos"])
    return out


def seconds_of(text, t0_unix):
    from datetime import datetime, timezone
    t = datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=timezone.utc)
    return t.timestamp() - t0_unix


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vellor", required=True)
    ap.add_argument("--days", type=float, default=3.0)
    ap.add_argument("--engine", default="kepler", choices=["kepler", "sgp4"])
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--low-sets", type=int, default=0, help="only the first N low orbits (a shorter run)")
    args = ap.parse_args()
    args.vellor = os.path.abspath(args.vellor)

    sets = [s for s in tle_sets.read_bulletin(SAMPLE) if tle_sets.mean_motion(s) > 11.0]
    if args.low_sets:
        sets = sets[: args.low_sets]
    sets += [tle_sets.MOLNIYA, tle_sets.GTO]
    ts = load.timescale(builtin=True)
    station = wgs84.latlon(LAT, LON, elevation_m=HEIGHT)
    t0 = ts.utc(*START)
    from datetime import datetime, timezone
    t0_unix = datetime(*START, tzinfo=timezone.utc).timestamp()
    seconds = args.days * DAY_S

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "sets.tle")
        tle_sets.write_3le(path, sets)
        cmd = [args.vellor, "passes", "--elements", path, "--start", "%04d-%02d-%02dT00:00:00Z" % START,
               "--hours", str(args.days * 24), "--station", "%g,%g,%g" % (LAT, LON, HEIGHT), "--format", "json",
               "--engine", args.engine]
        doc = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True, cwd=tmp).stdout)

    ours = {}
    for p in doc["passes"]:
        ours.setdefault(p["satellite"], []).append(p)
    keys = ("aos", "tca", "los", "max")
    groups = {}
    for name, l1, l2 in sets:
        key = {tle_sets.MOLNIYA[0]: "Molniya (08195, e 0.688)", tle_sets.GTO[0]: "transfer orbit (e 0.73)"}.get(
            name, "low (sample bulletin, > 11 rev/day)")
        g = groups.setdefault(key, {"d": {k: [] for k in keys}, "only_v": [], "only_s": [], "sets": 0,
                                    "culm": [0, 0]})
        g["sets"] += 1
        theirs = dense_passes(EarthSatellite(l1, l2, name, ts), station, ts, t0, seconds)
        mine = [{"aos": seconds_of(p["aos"], t0_unix), "tca": seconds_of(p["tca"], t0_unix),
                 "los": seconds_of(p["los"], t0_unix), "max": p["max_elevation_deg"],
                 "cut": p["in_progress_at_start"] or p["in_progress_at_end"],
                 "culminations": len(p["culminations"])} for p in ours.get(name, [])]
        used = set()
        for m in mine:
            hit = None
            for i, s in enumerate(theirs):
                if i not in used and s["aos"] - 1 <= m["los"] and m["aos"] <= s["los"] + 1:
                    hit = i
                    break
            if hit is None:
                if m["max"] > MARGIN_DEG:
                    g["only_v"].append(m["max"])
                continue
            used.add(hit)
            s = theirs[hit]
            g["culm"][0] += m["culminations"]
            g["culm"][1] += s["culminations"]
            g["d"]["max"].append(abs(m["max"] - s["max"]))
            if m["cut"] or s["cut"]:
                continue
            g["d"]["aos"].append(abs(m["aos"] - np.ceil(s["aos"])))
            g["d"]["los"].append(abs(m["los"] - np.floor(s["los"])))
            g["d"]["tca"].append(abs(m["tca"] - s["tca"]))
        for i, s in enumerate(theirs):
            if i not in used and s["max"] > MARGIN_DEG:
                g["only_s"].append(s["max"])

    print("| orbits | sets | passes both find | AOS median / worst (s) | TCA median / worst (s) "
          "| LOS median / worst (s) | max elevation worst (deg) | culminations vellor / scan "
          "| vellor only | Skyfield only |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    failures = []
    for label, g in groups.items():
        def fig(x):
            return "%.1f / %.1f" % (statistics.median(x), max(x)) if x else "-"

        def only(x):
            return "%d%s" % (len(x), " (highest %.1f deg)" % max(x) if x else "")
        worst_el = "%.3f" % max(g["d"]["max"]) if g["d"]["max"] else "-"
        print("| %s | %d | %d | %s | %s | %s | %s | %d / %d | %s | %s |" % (
            label, g["sets"], len(g["d"]["max"]), fig(g["d"]["aos"]), fig(g["d"]["tca"]), fig(g["d"]["los"]),
            worst_el, g["culm"][0], g["culm"][1], only(g["only_v"]), only(g["only_s"])))
        for k in ("aos", "tca", "los"):
            x = g["d"][k]
            if x and (statistics.median(x) > 1.0 or max(x) > 3.0):
                failures.append("%s: %s median %.2f s, worst %.2f s" % (label, k.upper(), statistics.median(x),
                                                                         max(x)))
        if g["d"]["max"] and max(g["d"]["max"]) > 0.05:
            failures.append("%s: highest elevations differ by up to %.3f deg" % (label, max(g["d"]["max"])))
        if g["only_v"] or g["only_s"]:
            failures.append("%s: %d passes found by vellor only, %d by the scan only" % (
                label, len(g["only_v"]), len(g["only_s"])))
        if g["culm"][0] != g["culm"][1]:
            failures.append("%s: %d culminations against %d" % (label, g["culm"][0], g["culm"][1]))
    if args.check:
        for f in failures:
            print("FAIL " + f)
        sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
